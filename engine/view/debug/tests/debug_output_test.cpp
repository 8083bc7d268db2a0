/*
 * Checks that debug_printf formats its arguments and hands the text, channel and level to the
 * installed output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/view/debug/debug_output.h"

namespace html {
namespace {

TEST(DebugOutput, FormatsAndDeliversWithChannelAndLevel) {
  std::vector<std::string> seen;
  debug_output previous = set_debug_output([&](int channel, int level, const tool::string& text) {
    seen.push_back(std::to_string(channel) + "/" + std::to_string(level) + " " + text.c_str());
  });
  debug_printf(debug_markup, debug_warning, "unrecognized tag <%s> at (%s(%d))\n", "x", "file:///a.htm", 3);
  debug_printf(debug_css, debug_error, "%s", "bad");
  // The previous output comes back before the asserts, so a failing check leaves nothing writing
  // into the local vector.
  set_debug_output(previous);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "0/1 unrecognized tag <x> at (file:///a.htm(3))\n");
  EXPECT_EQ(seen[1], "2/2 bad");
}

}  // namespace
}  // namespace html
