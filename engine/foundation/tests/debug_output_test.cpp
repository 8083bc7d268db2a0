/*
 * Checks how debug text reaches the host. A window_debug_output passes each call straight to a
 * host procedure. A gui_view uses its own sink if it has one, else the process-wide procedure,
 * else drops the text. Also checks that a native functor value calls the host's invoke function
 * and calls release once, when no value refers to it any more.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/debug_output.h"
#include "engine/foundation/gui_view.h"
#include "engine/foundation/native_functor.h"

namespace html {
namespace {

struct received {
  void* param;
  uint32_t subsystem, severity;
  std::u16string text;
};
// Shared by every test, so each test clears it first.
std::vector<received> seen;

int32_t host_output(void* param, uint32_t subsystem, uint32_t severity, const char16_t* text, uint32_t length) {
  seen.push_back({param, subsystem, severity, std::u16string(text, length)});
  // The fixed answer 17 lets tests tell that the host's return value was passed back.
  return 17;
}

TEST(DebugOutput, WindowSinkPassesEverythingThroughUnchanged) {
  seen.clear();
  int param = 0;
  tool::handle<view_debug_output> sink(new window_debug_output(&host_output, &param));
  const char16_t text[] = u"console.log: hi!";  // handed over without its NUL
  // The length of 7 limits the text, so only "console" arrives; param, subsystem and severity pass
  // through unchanged.
  EXPECT_EQ(sink->output(3, 0xFFFFFFFEu, text, 7), 17);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].param, &param);
  EXPECT_EQ(seen[0].subsystem, 3u);
  EXPECT_EQ(seen[0].severity, 0xFFFFFFFEu);
  EXPECT_EQ(seen[0].text, u"console");
}

TEST(DebugOutput, ViewFallsBackToTheProcessProcedure) {
  seen.clear();
  tool::handle<gui_view> view(new gui_view());
  EXPECT_EQ(view->debug_output(1, 2, u"lost"), 0);  // nothing installed: nothing happens
  EXPECT_TRUE(seen.empty());
  int context = 0;
  set_process_debug_output(&host_output, &context);
  EXPECT_EQ(view->debug_output(1, 2, u"to process"), 17);
  // send_debug_format formats the text printf-style and then sends it through the same process
  // procedure.
  EXPECT_EQ(send_debug_format(4, 1, u"%d items in %s", 3, u"list"), 17);
  int param = 0;
  // Once the view has its own sink, that sink takes precedence over the process procedure.
  view->debug_sink = new window_debug_output(&host_output, &param);
  view->debug_output(5, 0, u"to window");
  // Removes the process procedure so it does not carry over into other tests.
  set_process_debug_output(nullptr, nullptr);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].param, &context);
  EXPECT_EQ(seen[0].text, u"to process");
  EXPECT_EQ(seen[1].subsystem, 4u);
  EXPECT_EQ(seen[1].text, u"3 items in list");
  EXPECT_EQ(seen[2].param, &param);
  EXPECT_EQ(seen[2].text, u"to window");
}

struct host_function {
  int calls = 0, releases = 0;
  // invoke receives the tag the holder was made with, sums the integer arguments and writes the
  // sum as the result.
  static void invoke(void* tag, uint32_t argc, const tool::value* argv, tool::value* result) {
    auto* self = static_cast<host_function*>(tag);
    ++self->calls;
    int sum = 0;
    for (uint32_t i = 0; i < argc; ++i) sum += argv[i].get_int();
    *result = tool::value::make_int(sum);
  }
  static void release(void* tag) { ++static_cast<host_function*>(tag)->releases; }
};

TEST(NativeFunctor, CallsTheHostAndReleasesOnce) {
  host_function host;
  {
    tool::value fn = tool::ext_native_functor_holder::make_value(&host_function::invoke, &host_function::release, &host);
    // Copying the value shares the holder, so release waits until both copies leave the scope.
    tool::value copy = fn;
    auto* holder = static_cast<tool::native_functor_holder*>(copy.get_resource_ptr());
    ASSERT_NE(holder, nullptr);
    const tool::value args[] = {tool::value::make_int(2), tool::value::make_int(5)};
    EXPECT_EQ(holder->call(2, args).get_int(), 7);
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(host.releases, 0);
  }
  EXPECT_EQ(host.releases, 1);

  // Without functions: undefined answers, a silent end.
  tool::handle<tool::ext_native_functor_holder> bare(new tool::ext_native_functor_holder(nullptr, nullptr, &host));
  EXPECT_TRUE(bare->call(0, nullptr).is_undefined());
  // Releasing the bare holder calls nothing on host, so both counters stay as they were.
  bare.release();
  EXPECT_EQ(host.calls, 1);
  EXPECT_EQ(host.releases, 1);
}

}  // namespace
}  // namespace html
