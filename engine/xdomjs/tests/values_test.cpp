// Value holders, the thread's runtime and the conversions of engine values.
#include <gtest/gtest.h>

#include <thread>

#include "engine/foundation/value_bodies.h"
#include "engine/xdomjs/arguments.h"
#include "engine/xdomjs/js_value.h"
#include "engine/xdomjs/runtime.h"
#include "engine/xdomjs/tests/script_fixture.h"

namespace qjs {
namespace {

// Reads the count in the header of the held pointer, so it only suits values that carry one, such
// as objects.
int ref_count(const hvalue& h) {
  auto* header = static_cast<JSRefCountHeader*>(JS_VALUE_GET_PTR(js(h)));
  return header->ref_count;
}

TEST(HvalueTest, EmptyDiffersFromEveryValueTheIntegerZeroIncluded) {
  JSContext* ctx = JS_NewContext(current_runtime().runtime());
  hvalue empty;
  // An integer 0 has both words of its script value small, but its tag word carries the flipped
  // top bit, so the holder is not empty.
  hvalue zero = adopt(JS_NewInt32(ctx, 0));
  hvalue undefined = adopt(JS_UNDEFINED);
  hvalue null = adopt(JS_NULL);
  EXPECT_TRUE(empty.is_empty());
  EXPECT_FALSE(zero.is_empty());
  EXPECT_NE(empty, zero);
  EXPECT_TRUE(zero.is_defined());
  EXPECT_FALSE(empty.is_defined());
  EXPECT_FALSE(undefined.is_defined());
  EXPECT_TRUE(undefined.is_undefined());
  EXPECT_TRUE(null.is_defined());
  EXPECT_TRUE(null.is_null());
  // An empty holder reads as undefined only when converted; it still is neither undefined nor
  // defined as a holder.
  EXPECT_EQ(JS_VALUE_GET_TAG(js(empty)), JS_TAG_UNDEFINED);  // read as undefined
  JS_FreeContext(ctx);
}

TEST(HvalueTest, CopiesCountReferencesAndClearingFreesThem) {
  JSContext* ctx = JS_NewContext(current_runtime().runtime());
  {
    // adopt takes the new object's single reference without adding one, so the count starts at 1.
    hvalue a = adopt(JS_NewObject(ctx));
    EXPECT_EQ(ref_count(a), 1);
    hvalue b(a);
    EXPECT_EQ(ref_count(a), 2);
    // Assigning a holder the same bits it already has neither adds nor drops a reference.
    b = a;  // same bits: no change
    a = a;
    EXPECT_EQ(ref_count(a), 2);
    // A move hands the reference over: b ends empty and the count stays at 2.
    hvalue c(std::move(b));
    EXPECT_TRUE(b.is_empty());
    EXPECT_EQ(ref_count(a), 2);
    c.clear();
    EXPECT_TRUE(c.is_empty());
    EXPECT_EQ(ref_count(a), 1);
    hvalue d = adopt(JS_NewObject(ctx));
    d = a;  // the old object of d is freed, a gains one
    EXPECT_EQ(ref_count(a), 2);
    // release gives the caller a reference that no holder will free, hence the explicit
    // JS_FreeValue below.
    JSValue raw = release(d);
    EXPECT_TRUE(d.is_empty());
    EXPECT_EQ(ref_count(a), 2);  // the reference went to the caller
    JS_FreeValue(ctx, raw);
    EXPECT_EQ(ref_count(a), 1);
  }
  JS_FreeContext(ctx);  // the runtime asserts at thread end that nothing leaked
}

// Outlives the thread's runtime: thread-local objects go in reverse order of making.
struct after_runtime_probe {
  JSRuntime** seen;
  // Runs at thread exit after the runtime holder is gone, because the probe is made before the
  // thread's first current_runtime.
  ~after_runtime_probe() {
    *seen = live_runtime();
    // A counted value whose runtime is gone is not touched (this one points nowhere).
    hvalue stale = adopt(JS_MKPTR(JS_TAG_OBJECT, reinterpret_cast<void*>(0xdead0)));
    stale.clear();
  }
};

TEST(HvalueTest, EachThreadHasItsOwnRuntimeAndValuesOutlivingItAreLeftAlone) {
  JSRuntime* here = current_runtime().runtime();
  // Non-null starting values, so a null afterwards shows that live_runtime really answered null.
  JSRuntime* before = reinterpret_cast<JSRuntime*>(1);
  JSRuntime* there = nullptr;
  JSRuntime* after = reinterpret_cast<JSRuntime*>(1);
  std::thread worker([&] {
    // Made before any runtime on the worker thread, so it is destroyed after the runtime.
    thread_local after_runtime_probe probe{&after};
    before = live_runtime();  // made on first use only
    there = current_runtime().runtime();
    EXPECT_EQ(live_runtime(), there);
  });
  worker.join();
  EXPECT_EQ(before, nullptr);
  EXPECT_NE(there, nullptr);
  // Each thread gets its own runtime holder through the thread-local in current_runtime.
  EXPECT_NE(there, here);
  EXPECT_EQ(after, nullptr);
}

TEST(RuntimeTest, AtomsAreMadeOnceAndKeepTheirText) {
  runtime_holder& rt = current_runtime();
  uint32_t a = rt.atom_by_name("caption");
  EXPECT_NE(a, 0u);
  EXPECT_EQ(rt.atom_by_name("caption"), a);
  EXPECT_NE(rt.atom_by_name("title"), a);
  EXPECT_EQ(rt.atom_text(a), tool::string("caption"));
  std::string long_name(100, 'x');
  // The 100-byte name is kept whole as an atom, but atom_text copies at most 63 bytes into its
  // zeroed 64-byte buffer.
  EXPECT_EQ(rt.atom_text(rt.atom_by_name(long_name)).length(), 63);
}

TEST(HvalueArrayTest, GrowsByHalfAndFreesEveryValueWithItsLastReference) {
  JSContext* ctx = JS_NewContext(current_runtime().runtime());
  hvalue object = adopt(JS_NewObject(ctx));
  {
    hvalue_array a;
    a.size(3);
    // Asking for 3 gives a capacity of 4; growing by half from 4 gives 6 for 5, and for 100 half
    // growth (9) falls short, so the capacity becomes exactly 100.
    EXPECT_EQ(a.capacity(), 4);
    EXPECT_TRUE(a[2].is_empty());
    a[0] = object;
    a.size(4);
    a.size(5);
    EXPECT_EQ(a.capacity(), 6);
    a.size(100);
    EXPECT_EQ(a.capacity(), 100);
    // Indexes outside the array, negative or past the end, read as an empty holder.
    EXPECT_TRUE(a.at(-1).is_empty());
    EXPECT_TRUE(a.at(100).is_empty());
    hvalue_array copy(a);
    // One reference each for object itself, a[0] and copy[0].
    EXPECT_EQ(ref_count(object), 3);  // a copy's holders take references of their own
  }
  EXPECT_EQ(ref_count(object), 1);
  object.clear();
  JS_FreeContext(ctx);
}

TEST(ArgumentsTest, EightStayInsideNineUseTheArray) {
  struct row {
    int count;
    bool inner;
    uint32_t argc;
  };
  // Counts up to 8 fit in the inner storage and leave the heap array empty; a negative count is
  // taken as 0; 9 and above use the heap array with that length.
  const row rows[] = {{0, true, 0}, {-1, true, 0}, {1, true, 1}, {8, true, 8}, {9, false, 9}, {20, false, 20}};
  for (const row& r : rows) {
    arguments args(r.count);
    EXPECT_EQ(args.uses_inner(), r.inner) << r.count;
    EXPECT_EQ(args.argc(), r.argc) << r.count;
    EXPECT_EQ(args.heap().length(), r.inner ? 0 : r.count) << r.count;
    for (uint32_t i = 0; i < args.argc(); ++i) EXPECT_TRUE(args[i].is_empty());
  }
}

TEST(ArgumentsTest, DestructionFreesInnerAndArrayValues) {
  JSContext* ctx = JS_NewContext(current_runtime().runtime());
  hvalue object = adopt(JS_NewObject(ctx));
  {
    arguments few(2), many(12);
    few[1] = object;
    many[11] = object;
    // object, few[1] and many[11]: the inner slot and the heap slot each hold a reference, and
    // both are let go of when the arguments end.
    EXPECT_EQ(ref_count(object), 3);
  }
  EXPECT_EQ(ref_count(object), 1);
  object.clear();
  JS_FreeContext(ctx);
}

using testing::script_fixture;
using ToJsTest = script_fixture;

// Each engine value, converted and read back in script as JSON.
TEST_F(ToJsTest, ScalarsStringsArraysAndMapsReadBackInScript) {
  tool::value list = tool::value::make_array(0);
  list.append(tool::value::make_int(1));
  list.append(tool::value::make_string(u"two"));
  list.append(tool::value::make_null());
  tool::value map = tool::value::make_map();
  map.set_item("a", tool::value::make_bool(true));
  map.set_item("b", list);
  struct row {
    tool::value v;
    const char* json;
    const char* type;
  };
  const row rows[] = {
      {tool::value(), "undefined", "undefined"},
      {tool::value::make_null(), "null", "object"},
      {tool::value::make_bool(true), "true", "boolean"},
      {tool::value::make_int(-7), "-7", "number"},
      {tool::value::make_float(2.5), "2.5", "number"},
      {tool::value::make_string(u"h\u00e9llo"), "\"h\u00e9llo\"", "string"},
      {list, "[1,\"two\",null]", "object"},
      {map, "{\"a\":true,\"b\":[1,\"two\",null]}", "object"},
  };
  for (const row& r : rows) {
    // to_js answers a holder with its own reference; json_of and type_of only borrow it.
    hvalue converted = xc().to_js(r.v);
    EXPECT_EQ(json_of(converted), r.json);
    EXPECT_EQ(type_of(converted), r.type);
  }
}

TEST_F(ToJsTest, FloatsThatAreExactIntegersBecomeIntegersButMinusZeroStaysAFloat) {
  // 3.0 is exactly a 32-bit integer, so it gets the integer tag.
  EXPECT_EQ(JS_VALUE_GET_TAG(js(xc().to_js(tool::value::make_float(3.0)))), JS_TAG_INT);
  // Minus zero equals 0 as a number but not bit for bit, so it stays a float.
  EXPECT_EQ(JS_VALUE_GET_TAG(js(xc().to_js(tool::value::make_float(-0.0)))), JS_TAG_FLOAT64);
  // 4294967296 is 2^32, outside the 32-bit range, so it stays a float.
  EXPECT_EQ(JS_VALUE_GET_TAG(js(xc().to_js(tool::value::make_float(4294967296.0)))), JS_TAG_FLOAT64);
}

TEST_F(ToJsTest, DatesAndBytes) {
  // 2001-09-09T01:46:40Z is 10^12 ms after 1970.
  int64_t ticks = (1000000000000 + 11644473600000) * 10000 + 1234;  // sub-millisecond dropped
  // The conversion divides by 10000, which drops the 1234, giving 12644473600000 ms, then
  // subtracts the 1601-to-1970 offset to leave exactly 10^12.
  hvalue date = xc().to_js(tool::value::make_date(ticks, 16));
  EXPECT_EQ(eval_with("x => x.getTime()", date), "1000000000000");
  tool::array<unsigned char> bytes;
  bytes.push(1);
  bytes.push(255);
  hvalue buffer = xc().to_js(tool::value::make_bytes(bytes));
  EXPECT_EQ(eval_with("x => Array.from(new Uint8Array(x)).join()", buffer), "1,255");
}

TEST_F(ToJsTest, KindsWithoutAScriptFormRaiseInsteadOfBecomingUndefined) {
  // A color, a decimal and an object proxy fall to the default branch of the conversion.
  tool::value kinds[] = {tool::value::make_color(0x112233), tool::value::make_decimal(5),
                         tool::value::make_object(new tool::object_proxy(), 1)};
  for (const tool::value& v : kinds) {
    hvalue converted = xc().to_js(v);
    EXPECT_TRUE(converted.is_exception()) << v.type();
    // The message carries the value's kind number, formatted in by the refusal.
    EXPECT_EQ(pending_exception_message(), "qjs: a value of kind " + std::to_string(v.type()) + " has no script form");
  }
}

TEST_F(ToJsTest, ValueToJsConvertsAndLetsGoOfTheValue) {
  tool::value list = tool::value::make_array(0);
  list.append(tool::value::make_int(4));
  tool::array_value* body = list.array_body();
  // An extra reference keeps the body alive, so its count can be compared before and after.
  body->add_ref();
  long before = body->ref_count();
  hvalue converted = xc().value_to_js(list);  // the argument is a copy: it takes and drops one
  EXPECT_EQ(body->ref_count(), before);
  EXPECT_EQ(json_of(converted), "[4]");
  body->release();
}

TEST_F(ToJsTest, PropertiesSetByAtomAndReadByName) {
  hvalue object = eval("({})");
  uint32_t atom = current_runtime().atom_by_name("caption");
  // A nonnegative answer means the assignment took place.
  EXPECT_GE(xc().set_property(atom, object, xc().to_js(tool::value::make_string(u"OK"))), 0);
  hvalue read;
  EXPECT_EQ(json_of(xc().get_property_str(read, "caption", object)), "\"OK\"");
  // A missing property reads as undefined, not as an empty holder.
  EXPECT_TRUE(xc().get_property_str(read, "missing", object).is_undefined());

  // A frozen object refuses the assignment: the runtime raises, the answer is negative.
  hvalue frozen = eval("Object.freeze({})");
  // The runtime raises for the frozen object here, so an exception is left pending for the line
  // below.
  EXPECT_LT(xc().set_property(atom, frozen, xc().to_js(tool::value::make_int(1))), 0);
  EXPECT_NE(pending_exception_message(), "");
  // A getter that throws leaves the exception value in the out holder.
  hvalue throwing = eval("({ get caption() { throw new Error('no caption'); } })");
  // The answer is the out holder, which now holds the exception marker.
  EXPECT_TRUE(xc().get_property_str(read, "caption", throwing).is_exception());
  EXPECT_EQ(pending_exception_message(), "no caption");
}

}  // namespace
}  // namespace qjs
