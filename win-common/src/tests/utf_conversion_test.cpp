/*
 * Table-driven checks of both conversion functions. Each row sets the input, its count, an output
 * capacity and whether a buffer is passed, then checks the status, the resulting *count and the
 * written prefix. Rows cover length queries, exact and larger buffers, NUL-terminated input,
 * buffers that are too small, rejected arguments, and substitution of malformed input.
 */
#include "win-common/src/utf_conversion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One row for Utf8ToUtf16. With `buffer` false a null output is passed, so the call is a length
// query whatever the capacity.
struct ToUtf16Case {
  const char* what;
  const char* input;
  int inputCount;
  unsigned capacity;  // 0 with `buffer` false: a length query
  bool buffer;
  ConversionStatus status;
  unsigned count;           // *count afterwards
  std::u16string written;   // the first `count` units, on success with a buffer
};

TEST(UtfConversionTest, Utf8ToUtf16) {
  const char* text = "h\xC3\xA9llo \xF0\x9F\x98\x80";  // "héllo 😀": 11 bytes, 8 units
  const std::vector<ToUtf16Case> cases = {
      {"length query", text, 11, 0, false, ConversionOk, 8, u""},
      {"into a buffer of the right size", text, 11, 8, true, ConversionOk, 8, u"h\u00e9llo \U0001F600"},
      {"into a larger buffer", text, 11, 100, true, ConversionOk, 8, u"h\u00e9llo \U0001F600"},
      {"NUL-terminated input counts the terminator", "ab", -1, 0, false, ConversionOk, 3, u""},
      {"a one-unit buffer for a longer text", text, 11, 1, true, ConversionBufferTooSmall, 1, u""},
      {"a buffer of capacity 0", text, 11, 0, true, ConversionBufferTooSmall, 0, u""},
      {"input count 0", text, 0, 5, false, ConversionInvalidArgument, 5, u""},
      {"no input", nullptr, 3, 5, false, ConversionInvalidArgument, 5, u""},
      {"a negative count other than -1", text, -2, 5, false, ConversionInvalidArgument, 5, u""},
      {"malformed input is substituted", "a\xFF" "b", 3, 3, true, ConversionOk, 3, u"a\uFFFDb"},
  };
  for (const auto& c : cases) {
    // Filled with '#' to the capacity's length, so positions the call did not write cannot be
    // mistaken for output.
    std::u16string out(c.capacity, u'#');
    // count starts at the capacity, which the functions read on entry, and it keeps that value on
    // failure. This is why the invalid-argument rows expect 5 and the too-small rows expect their
    // own capacity.
    unsigned count = c.capacity;
    const auto status = Utf8ToUtf16(c.input, c.inputCount, c.buffer ? out.data() : nullptr, &count);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    // Rows with an empty `written` skip the content check and compare only the status and count.
    if (!c.written.empty()) {
      EXPECT_EQ(out.substr(0, count), c.written) << c.what;
    }
  }
  // A null count pointer is rejected even though the input itself is valid.
  EXPECT_EQ(Utf8ToUtf16(text, 11, nullptr, nullptr), ConversionInvalidArgument);
}

TEST(UtfConversionTest, Utf16ToUtf8) {
  const std::u16string text = u"h\u00e9llo \U0001F600";  // 8 units, 11 bytes
  const int n = static_cast<int>(text.size());
  struct Case {
    const char* what;
    const char16_t* input;
    int inputCount;
    unsigned capacity;
    bool buffer;
    ConversionStatus status;
    unsigned count;
    std::string written;
  };
  // A high surrogate with no low one after it. It is expected to be replaced, so three units
  // become five bytes.
  const std::u16string lone = u"a\xD800z";
  const std::vector<Case> cases = {
      {"length query", text.c_str(), n, 0, false, ConversionOk, 11, ""},
      {"into a buffer", text.c_str(), n, 11, true, ConversionOk, 11, "h\xC3\xA9llo \xF0\x9F\x98\x80"},
      {"NUL-terminated", u"ab", -1, 0, false, ConversionOk, 3, ""},
      {"a buffer too small", text.c_str(), n, 4, true, ConversionBufferTooSmall, 4, ""},
      {"a buffer of capacity 0", text.c_str(), n, 0, true, ConversionBufferTooSmall, 0, ""},
      {"input count 0", text.c_str(), 0, 0, false, ConversionInvalidArgument, 0, ""},
      {"no input", nullptr, 1, 0, false, ConversionInvalidArgument, 0, ""},
      {"a lone surrogate is substituted", lone.c_str(), 3, 5, true, ConversionOk, 5, "a\xEF\xBF\xBDz"},
  };
  for (const auto& c : cases) {
    std::string out(c.capacity, '#');
    unsigned count = c.capacity;
    const auto status = Utf16ToUtf8(c.input, c.inputCount, c.buffer ? out.data() : nullptr, &count);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    if (!c.written.empty()) {
      EXPECT_EQ(out.substr(0, count), c.written) << c.what;
    }
  }
}

}  // namespace
