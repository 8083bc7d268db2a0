// The engine's 16-byte variant: a type tag, a units word and an 8-byte payload holding
// a scalar or one reference to a counted body. The record is also the value record of
// the embedding interface, so its layout is fixed.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/foundation/array.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/string.h"

namespace tool {

class array_value;
class function_value;
class object_proxy;
struct keyword_table;

enum value_kind : uint32_t {
  vk_undefined = 0, vk_null = 1, vk_bool = 2, vk_int = 3, vk_float = 4, vk_string = 5, vk_date = 6,
  vk_decimal = 7, vk_length = 8, vk_array = 9, vk_map = 10, vk_function = 11, vk_bytes = 12,
  vk_object = 13, vk_eval_object = 14, vk_resource = 15, vk_reserved = 16, vk_duration = 17,
  vk_angle = 18, vk_color = 19, vk_enum = 20, vk_asset = 21,
};

enum string_units : uint32_t {
  su_plain = 0, su_error = 1, su_secret = 2, su_url = 3, su_selector = 4, su_symbol = 0xFFFF,
};

// Length unit codes shared with the style layer's CSS lengths.
enum length_unit : uint32_t {
  lu_em = 1, lu_ex, lu_percent, lu_share, lu_none5, lu_keyword, lu_px, lu_in, lu_cm, lu_mm, lu_pt, lu_pc,
  lu_dip, lu_zero, lu_none15, lu_width_percent, lu_height_percent, lu_vw, lu_vh, lu_vmin, lu_vmax, lu_rem,
  lu_ppx, lu_ch,
};
bool is_numeric_length_unit(uint32_t unit);

// A native object of the object model, seen through a plain table of functions that
// each take the address of the object's table pointer.
struct hom_asset_t;
struct hom_asset_class {
  long (*add_ref)(hom_asset_t*);
  long (*release)(hom_asset_t*);
  // 1 (with a new reference in `out`) when the object offers the named interface.
  long (*get_interface)(hom_asset_t*, const char* name, void** out);
  void* (*get_passport)(hom_asset_t*);
};
struct hom_asset_t {
  const hom_asset_class* klass;
};

class value {
public:
  value() = default;
  value(const value& other) { assign(other); }
  value(value&& other) noexcept : tag_(other.tag_), units_(other.units_), payload_(other.payload_) {
    other.tag_ = 0, other.units_ = 0, other.payload_ = 0;
  }
  ~value() { clear(); }
  value& operator=(const value& other) { assign(other); return *this; }
  value& operator=(value&& other) noexcept;

  // Scalars.
  static value make_null() { return raw(vk_null, 0, 0); }
  static value make_bool(bool b) { return raw(vk_bool, 0, b ? 1 : 0); }
  static value make_int(int32_t i, uint32_t units = 0) { return raw(vk_int, units, uint64_t(int64_t(i))); }
  static value make_float(double d, uint32_t units = 0);
  static value make_date(int64_t ticks, uint32_t date_flags) { return raw(vk_date, date_flags, uint64_t(ticks)); }
  static value make_decimal(int64_t scaled_by_10000) { return raw(vk_decimal, 0, uint64_t(scaled_by_10000)); }
  static value make_length(double number, uint32_t unit) {
    return raw(vk_length, unit, uint64_t(int64_t(length_payload(number, unit))));
  }
  static value make_duration(double seconds, uint32_t units = 0);
  static value make_angle(double radians, uint32_t units = 0);
  static value make_color(uint32_t rgbt, uint32_t kind = 0) { return raw(vk_color, 0, rgbt | uint64_t(kind) << 32); }
  static value make_enum(int code, const keyword_table* table);
  // Any tag with an 8-byte payload, for readers of foreign records.
  static value raw(uint32_t tag, uint32_t units, uint64_t payload);
  static int32_t length_payload(double number, uint32_t unit);

  // Bodies (each leaves the value holding one reference).
  static value make_string(const ustring& s, uint32_t units = su_plain);
  static value make_string_units(wchars s, uint32_t units) { return make_string(ustring(s), units); }
  static value value_from_chars(const char* text);  // a symbol, from UTF-8
  static value make_symbol(chars name) { return make_string(from_ansi(name), su_symbol); }
  static value make_error(const ustring& message) { return make_string(message, su_error); }
  static value make_array(int n);
  static value make_map(function_value* body = nullptr);
  static value make_function(const ustring& name);
  static value make_bytes(const array<unsigned char>& bytes, uint32_t units = 0);
  static value make_object(object_proxy* object, uint32_t units);
  void set_resource(resource* r, uint32_t units = 0);
  void set_asset(hom_asset_t* asset, uint32_t units = 0);
  void set_eval_object(resource* object_base, uint32_t units = 0);

  void assign(const value& other);
  void clear();

  uint32_t type() const { return tag_; }
  uint32_t units() const { return units_; }
  uint64_t payload() const { return payload_; }
  bool is_undefined() const { return tag_ == vk_undefined; }
  bool is_null() const { return tag_ == vk_null; }
  bool is_string() const { return tag_ == vk_string; }
  bool is_array() const { return tag_ == vk_array; }
  bool is_map() const { return tag_ == vk_map; }
  bool is_number() const { return tag_ == vk_int || tag_ == vk_float || tag_ == vk_decimal; }
  bool is_error_string() const { return tag_ == vk_string && units_ == su_error; }
  bool is_symbol() const { return tag_ == vk_string && units_ == su_symbol; }

  // Readers; the default is answered where the kind has no reading.
  int get_int(int default_value = 0) const;
  double get_double(double default_value = 0) const;
  double to_double(double default_value = 0) const;
  float get_seconds(float default_value = 0) const;
  float to_radians(float default_value = 0) const;
  int to_int_raw() const;
  bool get_bool(bool default_value = false) const;
  int64_t get_datetime() const;
  int64_t get_int64() const { return int64_t(payload_); }
  int size() const;
  wchars get_chars() const;
  ustring get_string() const;
  slice<unsigned char> get_bytes() const;
  slice<value> array_items() const;
  array_value* array_body() const { return tag_ == vk_array ? static_cast<array_value*>(pointer()) : nullptr; }
  function_value* function_body() const {
    return tag_ == vk_map || tag_ == vk_function ? static_cast<function_value*>(pointer()) : nullptr;
  }
  object_proxy* object() const { return tag_ == vk_object ? static_cast<object_proxy*>(pointer()) : nullptr; }
  const keyword_table* enum_table() const { return tag_ == vk_enum ? static_cast<const keyword_table*>(pointer()) : nullptr; }
  resource* get_resource_ptr() const { return tag_ == vk_resource ? static_cast<resource*>(pointer()) : nullptr; }
  hom_asset_t* get_asset() const { return tag_ == vk_asset ? static_cast<hom_asset_t*>(pointer()) : nullptr; }

  // Structured access.
  value get_item(const value& key) const;
  void set_item(const value& key, const value& v);
  void set_item(const char* name, const value& v) { set_item(make_symbol(chars::from_cstr(name)), v); }
  void insert(const value& key, const value& v);
  bool set_nth(int index, const value& v);
  const value& nth(int index) const;
  void append(const value& v);
  bool enumerate(const std::function<bool(const value& key, const value& v)>& callback) const;
  void unwrap_objects();
  bool is_color_function() const;
  bool is_length_function() const;
  // The native resource a value carries: a resource value whose object is of the
  // given type token, or what an exposing script object hands out.
  resource* get_resource(const void* type_token) const;

  static bool equal(const value& a, const value& b);
  friend bool operator==(const value& a, const value& b) { return equal(a, b); }
  uint32_t hash() const;

  static const value& shared_undefined();

private:
  void* pointer() const { return reinterpret_cast<void*>(uintptr_t(payload_)); }
  void set_pointer(const void* p) { payload_ = uint64_t(reinterpret_cast<uintptr_t>(p)); }

  uint32_t tag_ = 0;
  uint32_t units_ = 0;
  uint64_t payload_ = 0;
};

static_assert(sizeof(value) == 16, "the value record is 16 bytes");

inline uint32_t hash_of(const value& v) { return v.hash(); }

}  // namespace tool
