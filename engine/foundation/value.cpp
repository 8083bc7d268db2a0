/*
 * Holds a tagged value: tag_ picks the kind, units_ carries a unit or extra code, and payload_
 * holds either a number's bits or a pointer to a shared body. Strings, byte blocks, resources and
 * assets are reference counted. The make_ functions and assign take a reference, and clear gives
 * it back according to the tag. The get_ and to_ readers turn whatever is stored into the
 * requested type and fall back to the caller's default when the tag has no conversion. Container
 * access lazily turns the value into a map or array where the method allows it.
 */
#include "engine/foundation/value.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/date_time.h"
#include "engine/foundation/hashes.h"
#include "engine/foundation/text_scan.h"
#include "engine/foundation/value_bodies.h"

namespace tool {
namespace {

using byte_array = array<unsigned char>;

// memcpy copies the double's bit pattern into the 64-bit payload and back without changing the
// bits.
uint64_t bits_of(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
double double_of(uint64_t u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

bool owns_resource_body(uint32_t tag) {
  return tag == vk_array || tag == vk_map || tag == vk_function || tag == vk_object || tag == vk_resource ||
         tag == vk_eval_object;
}

}  // namespace

bool is_numeric_length_unit(uint32_t unit) {
  switch (unit) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 16: case 17:
    case 18: case 19: case 23:
      return true;
    default:
      return false;
  }
}

// Lengths are stored as truncated thousandths. 1.5 becomes 1500, NaN becomes 0, and 3e6 becomes
// INT32_MAX. A unit outside the numeric list always gives 0.
int32_t value::length_payload(double number, uint32_t unit) {
  if (!is_numeric_length_unit(unit)) return 0;
  double scaled = std::trunc(number * 1000);
  if (!(scaled == scaled)) return 0;
  if (scaled > 2147483647.0) return INT32_MAX;  // saturate instead of wrapping
  if (scaled < -2147483648.0) return INT32_MIN;
  return int32_t(scaled);
}

value value::raw(uint32_t tag, uint32_t units, uint64_t payload) {
  value v;
  v.tag_ = tag;
  v.units_ = units;
  v.payload_ = payload;
  return v;
}

value value::make_float(double d, uint32_t units) { return raw(vk_float, units, bits_of(d)); }
value value::make_duration(double seconds, uint32_t units) { return raw(vk_duration, units, bits_of(seconds)); }
value value::make_angle(double radians, uint32_t units) { return raw(vk_angle, units, bits_of(radians)); }

value value::make_enum(int code, const keyword_table* table) {
  // The enum code goes in units_ and the keyword table pointer goes in the payload. get_int and
  // to_int_raw read units_ for that reason.
  value v = raw(vk_enum, uint32_t(code), 0);
  v.set_pointer(table);
  return v;
}

value& value::operator=(value&& other) noexcept {
  if (this != &other) {
    clear();
    // The other value is left with all fields zero, so it no longer refers to the moved body.
    tag_ = other.tag_, units_ = other.units_, payload_ = other.payload_;
    other.tag_ = 0, other.units_ = 0, other.payload_ = 0;
  }
  return *this;
}

value value::make_string(const ustring& s, uint32_t units) {
  value v = raw(vk_string, units, 0);
  ustring::buffer* b = s.raw_buffer();
  // The buffer's count goes up, so the value and s share one buffer and either can be released on
  // its own.
  ustring::add_ref_buffer(b);
  v.set_pointer(b);
  return v;
}

value value::value_from_chars(const char* text) { return make_string(from_ansi(chars::from_cstr(text)), su_symbol); }

value value::make_array(int n) {
  auto* body = new array_value();
  body->items.size(n < 0 ? 0 : n);
  value v;
  // set_resource takes the reference and sets the tag to vk_resource. That tag is then overwritten
  // to the container kind.
  v.set_resource(body, 0);
  v.tag_ = vk_array;
  return v;
}

value value::make_map(function_value* body) {
  value v;
  v.set_resource(body ? body : new function_value(), 0);
  v.tag_ = vk_map;
  return v;
}

value value::make_function(const ustring& name) {
  auto* body = new function_value();
  body->name = name;
  value v;
  v.set_resource(body, 0);
  v.tag_ = vk_function;
  return v;
}

value value::make_bytes(const byte_array& bytes, uint32_t units) {
  value v = raw(vk_bytes, units, 0);
  byte_array::add_ref_raw_block(bytes.raw_block());
  v.set_pointer(bytes.raw_block());
  return v;
}

value value::make_object(object_proxy* object, uint32_t units) {
  value v;
  v.set_resource(object, units);
  v.tag_ = vk_object;
  return v;
}

void value::set_resource(resource* r, uint32_t units) {
  if (r) r->add_ref();  // before clearing: r may be owned by this value
  clear();
  tag_ = vk_resource;
  units_ = units;
  set_pointer(r);
}

void value::set_eval_object(resource* object_base, uint32_t units) {
  set_resource(object_base, units);
  tag_ = vk_eval_object;
}

void value::set_asset(hom_asset_t* asset, uint32_t units) {
  // The reference is added before clear for the same reason as in set_resource: the asset may be
  // one this value already holds.
  if (asset) asset->klass->add_ref(asset);
  clear();
  tag_ = vk_asset;
  units_ = units;
  set_pointer(asset);
}

void value::assign(const value& other) {
  if (this == &other) return;
  value keep;  // the other may live inside a body this value releases
  keep.tag_ = other.tag_, keep.units_ = other.units_, keep.payload_ = other.payload_;
  // Every shared body gets a new reference before clear runs.
  switch (other.tag_) {
    case vk_string:
      ustring::add_ref_buffer(static_cast<ustring::buffer*>(other.pointer()));
      break;
    case vk_bytes:
      byte_array::add_ref_raw_block(other.pointer());
      break;
    case vk_array: case vk_map: case vk_function: case vk_object: case vk_resource: case vk_eval_object:
      if (other.pointer()) static_cast<resource*>(other.pointer())->add_ref();
      break;
    case vk_asset:
      if (other.pointer()) static_cast<hom_asset_t*>(other.pointer())->klass->add_ref(static_cast<hom_asset_t*>(other.pointer()));
      break;
    default:
      // Tags past vk_asset are copied without their payload.
      if (other.tag_ > vk_asset) keep.payload_ = 0;
      break;
  }
  clear();
  tag_ = keep.tag_, units_ = keep.units_, payload_ = keep.payload_;
  // keep's tag and payload are zeroed so that keep no longer names the body that this value now
  // owns.
  keep.tag_ = 0, keep.payload_ = 0;
}

void value::clear() {
  uint32_t tag = tag_;
  void* p = pointer();
  uint32_t units = units_;
  // The fields are zeroed before the release, so any code the release runs already sees this value
  // as empty.
  tag_ = 0, units_ = 0, payload_ = 0;
  switch (tag) {
    case vk_string:
      // A string marked with su_secret units is released with the secret flag set.
      ustring::release_data(static_cast<ustring::buffer*>(p), units == su_secret);
      break;
    case vk_bytes:
      byte_array::release_raw_block(p);
      break;
    case vk_asset:
      if (p) static_cast<hom_asset_t*>(p)->klass->release(static_cast<hom_asset_t*>(p));
      break;
    default:
      if (owns_resource_body(tag) && p) static_cast<resource*>(p)->release();
  }
}

int value::get_int(int d) const {
  switch (tag_) {
    case vk_bool: case vk_int: case vk_color:
      return int32_t(uint32_t(payload_));
    case vk_float: {
      double x = double_of(payload_);
      // The range test leaves out NaN and anything the cast cannot hold. 3.9 gives 3 and -3.9
      // gives -3, because the cast truncates.
      if (!(x == x) || x >= 2147483648.0 || x <= -2147483649.0) return d;  // no integer to give
      return int(x);
    }
    case vk_string: {
      wchars s = get_chars();
      int v = 0;
      // A string that does not parse gives 0, not the default d.
      return to_int(s, 0, v) ? v : 0;
    }
    case vk_length:
      // A stored 1500 gives 1, because the thousandths are divided with integer division.
      return is_numeric_length_unit(units_) ? int32_t(payload_) / 1000 : 0;
    case vk_enum:
      return int(units_);
    default:
      return d;
  }
}

double value::get_double(double d) const {
  switch (tag_) {
    case vk_bool: case vk_int:
      return double(int32_t(uint32_t(payload_)));
    case vk_float: case vk_duration: case vk_angle:
      return double_of(payload_);
    case vk_string: {
      wchars s = get_chars();
      return parse_real_double(s, 0);
    }
    case vk_length:
      return is_numeric_length_unit(units_) ? int32_t(payload_) / 1000.0 : 0;
    default:
      return d;
  }
}

double value::to_double(double d) const {
  switch (tag_) {
    case vk_float: case vk_duration: case vk_angle:
      return double_of(payload_);
    case vk_int:
      return double(int32_t(uint32_t(payload_)));
    case vk_length:
      return get_double(d);
    default:
      return d;
  }
}

float value::get_seconds(float d) const {
  switch (tag_) {
    case vk_float: case vk_duration: return float(double_of(payload_));
    // An int is read as thousandths of a second, so 1500 gives 1.5.
    case vk_int: return float(int32_t(uint32_t(payload_))) / 1000.0f;
    default: return d;
  }
}

float value::to_radians(float d) const {
  switch (tag_) {
    case vk_angle: return float(double_of(payload_));
    // These are taken to be degrees and multiplied by about π/180, so 180 gives about 3.14159.
    case vk_int: case vk_float: case vk_length: return float(to_double(0) * 0.0174533);
    default: return d;
  }
}

int value::to_int_raw() const {
  if (tag_ == vk_enum) return int(units_);
  if (tag_ == vk_float) return get_int(0);
  return int32_t(uint32_t(payload_));
}

bool value::get_bool(bool d) const {
  switch (tag_) {
    case vk_bool: return payload_ != 0;
    case vk_int: case vk_length: return uint32_t(payload_) != 0;
    case vk_eval_object: return pointer() != nullptr;
    // The number is truncated first, so 0.5 is false and 1.5 is true.
    case vk_float: case vk_duration: case vk_angle: return std::trunc(double_of(payload_)) != 0;
    case vk_string: {
      wchars s = get_chars();
      // Any string that is not empty counts as true, except exactly "false".
      return s.length && !(s == wchars(u"false"));
    }
    case vk_array: return array_items().length != 0;
    case vk_map: return function_body()->items.size() != 0;
    default: return d;
  }
}

int64_t value::get_datetime() const {
  if (tag_ != vk_date) return 0;
  // A value without the dt_utc bit holds local ticks and is converted to UTC before it is
  // returned.
  if (units_ & dt_utc) return int64_t(payload_);
  return date_time(int64_t(payload_)).to_utc().ticks();
}

int value::size() const {
  switch (tag_) {
    case vk_string: return static_cast<ustring::buffer*>(pointer())->length;
    case vk_array: return array_body()->items.length();
    case vk_map: case vk_function: return function_body()->items.size();
    case vk_object: return object()->length();
    default: return 0;
  }
}

wchars value::get_chars() const {
  if (tag_ != vk_string) return {};
  auto* b = static_cast<ustring::buffer*>(pointer());
  return {b->units, size_t(b->length)};
}

ustring value::get_string() const {
  if (tag_ != vk_string) return ustring();
  return ustring::from_raw_buffer(static_cast<ustring::buffer*>(pointer()));
}

slice<unsigned char> value::get_bytes() const {
  return tag_ == vk_bytes ? byte_array::raw_block_items(pointer()) : slice<unsigned char>();
}

slice<value> value::array_items() const { return tag_ == vk_array ? array_body()->items.to_slice() : slice<value>(); }

value value::get_item(const value& key) const {
  switch (tag_) {
    case vk_map: case vk_function: {
      value out;
      function_body()->items.get(key, out);
      return out;
    }
    case vk_object:
      return object()->get_by_key(key);
    default:
      return value();
  }
}

void value::set_item(const value& key, const value& v) {
  // Only an undefined value becomes a map here. Any other kind besides map, function or object
  // ignores the call.
  if (tag_ == vk_undefined) *this = make_map();
  switch (tag_) {
    case vk_map: case vk_function: function_body()->items.set(key, v); break;
    case vk_object: object()->set_by_key(key, v); break;
    default: break;
  }
}

void value::insert(const value& key, const value& v) {
  // Any other kind, including an existing array, is replaced by a new empty map, and its old
  // contents are released.
  if (tag_ != vk_map && tag_ != vk_function) *this = make_map();
  function_body()->insert(key, v);
}

bool value::set_nth(int index, const value& v) {
  if (tag_ == vk_array) {
    if (index < 0) return false;  // a negative index would address memory before the items
    array<value>& items = array_body()->items;
    // An index past the end grows the array to index + 1 items. It fails only if that resize
    // fails.
    if (index >= items.length() && !items.size(index + 1)) return false;
    items[index] = v;
    return true;
  }
  if (tag_ == vk_object) return object()->set_by_index(index, v);
  return false;
}

const value& value::nth(int index) const {
  if (tag_ == vk_array) return array_body()->items.at(index);
  if (tag_ == vk_map || tag_ == vk_function) return function_body()->items.item_at(index).value;
  // Other kinds return a reference to one shared undefined value, which lets nth return a const
  // reference in every case.
  return shared_undefined();
}

void value::append(const value& v) {
  // A value that is not an array is replaced by an empty one, and its old contents are released.
  if (tag_ != vk_array) *this = make_array(0);
  array_body()->items.push(v);
}

// Returns true for arrays, maps and functions even when the callback stops early. Array items are
// passed with an empty key. Other kinds that are not objects return false without calling the
// callback.
bool value::enumerate(const std::function<bool(const value&, const value&)>& callback) const {
  switch (tag_) {
    case vk_array: {
      handle<resource> hold(array_body());  // the callback may drop this value's body
      const array<value>& items = array_body()->items;
      for (int i = 0; i < items.length(); ++i) {
        value item = items.at(i);  // the callback may change the array under the walk
        if (!callback(value(), item)) break;
      }
      return true;
    }
    case vk_map: case vk_function: {
      handle<resource> hold(function_body());
      const auto& items = function_body()->items;
      for (int i = 0; i < items.size(); ++i) {
        value key = items.item_at(i).key, item = items.item_at(i).value;
        if (!callback(key, item)) break;
      }
      return true;
    }
    case vk_object:
      return object()->enumerate(callback);
    default:
      return false;
  }
}

void value::unwrap_objects() {
  switch (tag_) {
    case vk_object: {
      value plain = object()->plain_value();
      *this = plain;
      // The plain value may itself be an object or a container, so it is unwrapped again.
      unwrap_objects();
      break;
    }
    case vk_array:
      for (value& item : array_body()->items) item.unwrap_objects();
      break;
    case vk_map: case vk_function: {
      auto& items = function_body()->items;
      for (int i = 0; i < items.size(); ++i) items.item_ref(i).value.unwrap_objects();
      break;
    }
    default:
      break;
  }
}

bool value::is_color_function() const {
  if (tag_ != vk_function) return false;
  static const char16_t* const names[] = {u"rgb", u"rgba", u"color", u"hsl", u"hsv", u"tint", u"morph", u"currentcolor"};
  for (const char16_t* n : names)
    if (function_body()->name == n) return true;
  return false;
}

bool value::is_length_function() const { return tag_ == vk_function && function_body()->name == u"length"; }

resource* value::get_resource(const void* type_token) const {
  if (tag_ == vk_resource) {
    auto* r = static_cast<resource*>(pointer());
    return r && r->is_of_type(type_token) ? r : nullptr;
  }
  // Only objects whose units_ is 1 are asked for a native resource.
  if (tag_ == vk_object && units_ == 1) {
    resource* out = nullptr;
    return object()->native_resource(&out) ? out : nullptr;
  }
  return nullptr;
}

bool value::equal(const value& a, const value& b) {
  if (a.tag_ != b.tag_) return false;
  // An identical payload means the same bits or the same body, so only the units still decide.
  // After this point, numbers with different bits compare unequal.
  if (a.payload_ == b.payload_) return a.units_ == b.units_;
  switch (a.tag_) {
    case vk_string: {
      wchars x = a.get_chars(), y = b.get_chars();
      if (x.length != y.length) return false;
      for (size_t i = 0; i < x.length && x.start[i]; ++i)
        if (x.start[i] != y.start[i]) return false;
      return true;
    }
    case vk_array:
      return a.array_body()->items == b.array_body()->items;
    case vk_map: case vk_function: {
      function_value* fa = a.function_body();
      function_value* fb = b.function_body();
      if (!(fa->name == fb->name) || fa->items.size() != fb->items.size()) return false;
      for (int i = 0; i < fa->items.size(); ++i) {
        const auto& item = fa->items.item_at(i);
        // Items without keys are compared by position, while keyed items are looked up in b. So
        // the order of keyed items does not affect the result.
        if (item.key.is_undefined()) {
          if (!(fb->items.item_at(i) == item)) return false;
        } else {
          value other;
          if (!fb->items.get(item.key, other) || !(other == item.value)) return false;
        }
      }
      return true;
    }
    case vk_object:
      return a.object()->equals(b.object());
    default:
      return false;
  }
}

uint32_t value::hash() const {
  uint32_t lo = uint32_t(payload_), hi = uint32_t(payload_ >> 32);
  switch (tag_) {
    case vk_undefined: return 0;
    case vk_bool: return tag_ + lo;
    case vk_int: case vk_length: return tag_ + units_ + lo + 1;
    case vk_float: case vk_duration: case vk_angle: return tag_ + units_ + lo;
    case vk_string: return get_string().hash();
    case vk_array: {
      const array<value>& items = array_body()->items;
      uint32_t h = uint32_t(items.length());
      for (const value& item : items) h = hash_combine(h, item.hash());
      return h;
    }
    case vk_function: {
      const auto& items = function_body()->items;
      uint32_t h = uint32_t(items.size());
      for (int i = 0; i < items.size(); ++i) {
        uint32_t v = items.item_at(i).value.hash(), k = items.item_at(i).key.hash();
        h = hash_combine(h, v + 64 * k + ((k - 1640529407u) >> 2) + 739768825u);
      }
      return function_body()->name.hash() ^ ((h << 1) | (h >> 31));
    }
    case vk_color: return tag_ + hi + lo;
    case vk_enum: return lo;
    default: return tag_ + units_;
  }
}

const value& value::shared_undefined() {
  // A single immutable undefined value, created on first use, which nth returns by reference.
  static const value undefined;
  return undefined;
}

}  // namespace tool
