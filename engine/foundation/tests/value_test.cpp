/*
 * Exercises the value type end to end: its 16-byte record, shared bodies and their counts, the
 * typed readers, maps, arrays, enumeration, equality and hashing, object unwrapping, resource and
 * asset counting, and copying across threads. Values are built through the static make_ functions
 * and checked through readers, body pointers and share or reference counts, so the counting rules
 * are tested along with the results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/foundation/color.h"
#include "engine/foundation/date_time.h"
#include "engine/foundation/value.h"
#include "engine/foundation/value_bodies.h"

namespace tool {
namespace {

// The record is a 4-byte tag at offset 0, 4-byte units at 4 and an 8-byte payload at 8;
// make_int(-2, 7) gives tag 3 and units 7. A default value is 16 zero bytes.
TEST(Value, LayoutIsTheInterfaceRecord) {
  value v = value::make_int(-2, 7);
  unsigned char bytes[16];
  std::memcpy(bytes, &v, 16);
  uint32_t tag, units;
  int64_t payload;
  std::memcpy(&tag, bytes, 4);
  std::memcpy(&units, bytes + 4, 4);
  std::memcpy(&payload, bytes + 8, 8);
  EXPECT_EQ(tag, 3u);
  EXPECT_EQ(units, 7u);
  EXPECT_EQ(payload, -2);  // sign-extended
  value zero;
  std::memset(bytes, 0, 16);
  EXPECT_EQ(std::memcmp(&zero, bytes, 16), 0);
}

TEST(Value, CopiesShareBodiesAndSelfAssignmentKeepsCounts) {
  value s = value::make_string(u"text");
  value copy = s;
  EXPECT_EQ(s.get_string().share_count(), 3);  // two values and the temporary string
  // Self-assignment must neither release nor add a share, so the count read through the copy stays
  // 3.
  s = s;
  EXPECT_EQ(copy.get_string().share_count(), 3);
  value arr = value::make_array(2);
  arr.set_nth(0, s);
  value arr2 = arr;
  EXPECT_EQ(arr.array_body(), arr2.array_body());
  EXPECT_EQ(arr.array_body()->ref_count(), 2);
  arr = arr.nth(0);  // assigning from inside the body this value drops
  EXPECT_TRUE(arr.is_string());
  // Once arr holds the string, arr2 is the array body's only holder, so its count falls from 2 to
  // 1.
  EXPECT_EQ(arr2.array_body()->ref_count(), 1);
}

TEST(Value, SecretStringsAreWipedOnlyByTheLastHolder) {
  value secret = value::make_string(u"hunter2", su_secret);
  value other = secret;
  const char16_t* chars_ptr = secret.get_chars().start;
  // Clearing one holder leaves the characters readable, because other still shares the buffer.
  secret.clear();
  EXPECT_EQ(std::u16string(chars_ptr, 7), u"hunter2");
  EXPECT_EQ(other.get_chars() == wchars(u"hunter2"), true);
}

// Each row gives the expected get_int, get_double and get_bool with defaults -1, -1 and true.
// Strings choose the int radix from their prefix, so "010" is 8 as an int but 10 as a double, and
// "0x1F" is 31 as an int but 0 as a double. Floats truncate toward zero, so -2.7 reads -2.
TEST(Value, ReadersTable) {
  struct row {
    value v;
    int as_int;
    double as_double;
    bool as_bool;
  } rows[] = {
      {value(), -1, -1, true},
      {value::make_null(), -1, -1, true},
      {value::make_bool(true), 1, 1, true},
      {value::make_int(42), 42, 42, true},
      {value::make_float(0.5), 0, 0.5, false},
      {value::make_float(-2.7), -2, -2.7, true},
      {value::make_string(u"010"), 8, 10, true},
      {value::make_string(u"0x1F"), 31, 0, true},
      {value::make_string(u"0"), 0, 0, true},
      {value::make_string(u"false"), 0, 0, false},
      {value::make_string(u""), 0, 0, false},
      {value::make_length(2.5, lu_px), 2, 2.5, true},
      {value::make_length(10, lu_vmin), 0, 0, false},
      {value::make_date(5, dt_date), -1, -1, true},
      {value::make_duration(1.5), -1, 1.5, true},
  };
  for (const row& r : rows) {
    EXPECT_EQ(r.v.get_int(-1), r.as_int) << r.v.type();
    EXPECT_DOUBLE_EQ(r.v.get_double(-1), r.as_double) << r.v.type();
    EXPECT_EQ(r.v.get_bool(true), r.as_bool) << r.v.type();
  }
  // length_payload scales by 1000 for units 7, so 2.5 gives 2500, and gives 0 for units 20.
  EXPECT_EQ(value::length_payload(2.5, 7), 2500);
  EXPECT_EQ(value::length_payload(-2.5, 7), -2500);
  EXPECT_EQ(value::length_payload(10, 20), 0);
  // An int read as seconds counts milliseconds: 500 gives 0.5. An empty array reads false even
  // with true as the default.
  EXPECT_EQ(value::make_int(500).get_seconds(), 0.5f);
  EXPECT_EQ(value::make_array(0).get_bool(true), false);
}

TEST(Value, MapsArraysAndEnumeration) {
  value m;
  // set_item turns an undefined value into a map but leaves an int unchanged; setting an existing
  // key replaces its value.
  m.set_item("a", value::make_int(1));
  EXPECT_TRUE(m.is_map());
  EXPECT_EQ(m.size(), 1);
  value i = value::make_int(3);
  i.set_item("a", value::make_int(1));
  EXPECT_EQ(i.type(), uint32_t(vk_int));
  m.set_item("b", value::make_int(2));
  m.set_item("a", value::make_int(10));
  EXPECT_EQ(m.get_item(value::make_symbol("a")).get_int(), 10);
  EXPECT_TRUE(m.get_item(value::make_symbol("zz")).is_undefined());
  int calls = 0;
  // The callback stops the walk on its first call, yet enumerate still returns true; a plain int
  // returns false.
  EXPECT_TRUE(m.enumerate([&](const value&, const value&) { return ++calls < 1; }));
  EXPECT_EQ(calls, 1);

  value a = value::make_array(0);
  // Writing past the end grows the array and fills the gap with undefined: index 5 on an empty
  // array gives size 6. Negative indexes are refused.
  EXPECT_TRUE(a.set_nth(5, value::make_int(5)));
  EXPECT_EQ(a.size(), 6);
  EXPECT_TRUE(a.nth(0).is_undefined());
  EXPECT_FALSE(a.set_nth(-1, value::make_int(0)));
  a.append(value::make_int(6));
  EXPECT_EQ(a.nth(6).get_int(), 6);
  EXPECT_FALSE(value::make_int(1).enumerate([](const value&, const value&) { return true; }));
  // A callback that drops the walked value's body does not pull the items away.
  value walked = a;
  int seen = 0;
  walked.enumerate([&](const value&, const value&) {
    walked.clear();
    a.clear();
    return ++seen < 3;
  });
  // Both holders were cleared on the first call, yet three callbacks ran: the walk ends only when
  // the callback returns false.
  EXPECT_EQ(seen, 3);
}

// Strings in different buffers compare by characters whatever their units, but one buffer under
// two units compares unequal, and 0.0 differs from -0.0. An int's hash here is tag 3 plus units 0
// plus payload 5 plus 1, which is 9.
TEST(Value, EqualityAndHashing) {
  value a = value::make_string(u"x", su_plain), b = value::make_string(u"x", su_url);
  EXPECT_TRUE(a == b);  // different buffers: units are not compared
  value c = a;
  ustring::add_ref_buffer(c.get_string().raw_buffer());  // the reference d will own
  value d = value::raw(vk_string, su_url, c.payload());
  EXPECT_FALSE(value::equal(c, d));  // the same buffer under other units
  EXPECT_FALSE(value::make_float(0.0) == value::make_float(-0.0));
  EXPECT_TRUE(value::make_int(4) == value::make_int(4));

  value m1, m2;
  m1.set_item("k", value::make_int(1));
  m2.set_item("k", value::make_int(2));
  EXPECT_FALSE(m1 == m2);
  EXPECT_EQ(m1.hash(), m2.hash());  // maps hash by tag and units only
  value m3;
  m3.set_item("k", value::make_int(1));
  EXPECT_TRUE(m1 == m3);
  value f1 = value::make_function(u"rgb"), f2 = value::make_function(u"rgb");
  f1.insert(value(), value::make_int(1));
  f2.insert(value(), value::make_int(1));
  EXPECT_TRUE(f1 == f2);
  EXPECT_EQ(f1.hash(), f2.hash());
  EXPECT_TRUE(f1.is_color_function());
  EXPECT_EQ(value::make_int(5).hash(), uint32_t(3 + 0 + 5 + 1));
  value arr1 = value::make_array(2), arr2 = value::make_array(2);
  arr1.set_nth(1, a);
  arr2.set_nth(1, b);
  // Arrays compare element by element, so the su_plain and su_url strings in slot 1 still match
  // and the hashes agree.
  EXPECT_TRUE(arr1 == arr2);
  EXPECT_EQ(arr1.hash(), arr2.hash());
}

// Forty keys force growth; removing the even ones straight through the map's function_body items
// must leave every odd key found.
TEST(Value, ValueKeyedDictionaryUnderGrowthAndRemoval) {
  value map;
  for (int i = 0; i < 40; ++i) map.set_item(value::make_int(i), value::make_int(i * i));
  for (int i = 0; i < 40; i += 2) EXPECT_TRUE(map.function_body()->items.remove(value::make_int(i)));
  EXPECT_EQ(map.size(), 20);
  for (int i = 1; i < 40; i += 2) EXPECT_EQ(map.get_item(value::make_int(i)).get_int(), i * i);
  EXPECT_TRUE(map.get_item(value::make_int(2)).is_undefined());
}

struct counting_object : object_proxy {
  value plain_value() const override { return value::make_int(7); }
  int length() const override { return 3; }
};

TEST(Value, ObjectsUnwrapIntoPlainValues) {
  value arr = value::make_array(1);
  arr.set_nth(0, value::make_object(new counting_object, 0));
  // size asks the proxy's length; unwrap_objects then replaces the object with its plain_value.
  EXPECT_EQ(arr.nth(0).size(), 3);
  arr.unwrap_objects();
  EXPECT_EQ(arr.nth(0).type(), uint32_t(vk_int));
  EXPECT_EQ(arr.nth(0).get_int(), 7);
}

// Setting and copying each take one reference that leaving the scope releases. The asset class
// counts add and release calls in asset_refs, which returns to 0.
TEST(Value, ResourcesAndAssets) {
  struct counted : resource {};
  handle<counted> r(new counted);
  {
    value v;
    v.set_resource(r.ptr());
    EXPECT_EQ(r->ref_count(), 2);
    EXPECT_EQ(v.get_resource(nullptr), r.ptr());
    EXPECT_EQ(v.get_resource(&r), nullptr);
    value copy = v;
    EXPECT_EQ(r->ref_count(), 3);
  }
  EXPECT_EQ(r->ref_count(), 1);
  static int asset_refs = 0;
  static const hom_asset_class klass{[](hom_asset_t*) -> long { return ++asset_refs; },
                                     [](hom_asset_t*) -> long { return --asset_refs; }, nullptr, nullptr};
  hom_asset_t asset{&klass};
  {
    value v;
    v.set_asset(&asset);
    value copy = v;
    EXPECT_EQ(asset_refs, 2);
  }
  EXPECT_EQ(asset_refs, 0);
}

// Four threads copy the shared string 40000 times each; the count ending at 2, shared plus
// get_string's temporary, shows no share was lost.
TEST(Value, CopiesOnManyThreads) {
  value shared = value::make_string(u"shared between threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        value c = shared;
        value d = c;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared.get_string().share_count(), 2);
}

}  // namespace
}  // namespace tool
