/*
 * Table-driven checks of MultiByteToWideChar and WideCharToMultiByte: each row is run once as a
 * size probe and once into a buffer, and the results and last error are compared with the row.
 * Successful rows get a buffer of exactly the expected length, and failing rows must return 0 from
 * both calls. A third test records rejected calls in order, then checks that an exact-size write
 * stops at the buffer's end.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"

namespace {

// One conversion: expected output, or the error when it fails.
template <typename From, typename To>
struct Case {
  UINT code_page;
  DWORD flags;
  std::basic_string<From> input;
  int input_count;  // -1 converts up to and including the terminator
  // An empty optional marks a row where both calls must fail with `error`; when present, its size
  // is also the length the probe must report.
  std::optional<std::basic_string<To>> output;
  // Compared with the last error only for failing rows; successful rows must leave it at 0.
  DWORD error;
};

using ToWide = Case<char, char16_t>;
using ToNarrow = Case<char16_t, char>;

int Count(const std::string& s) { return static_cast<int>(s.size()); }

TEST(MultiByteToWideChar, ConversionsAndFlags) {
  // Outputs with an embedded or trailing NUL are built with explicit lengths, because a literal
  // alone would stop at the first zero.
  const std::vector<ToWide> cases = {
      {CP_UTF8, 0, "abc", 3, u"abc", 0},
      {CP_UTF8, 0, "abc", -1, std::u16string(u"abc\0", 4), 0},
      {CP_UTF8, 0, "\xC3\xA9t\xC3\xA9", 5, u"\u00E9t\u00E9", 0},
      {CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, u"\U0001F600", 0},
      {CP_UTF8, 0, std::string("a\0b", 3), 3, std::u16string(u"a\0b", 3), 0},
      {CP_ACP, 0, "\xC3\xA9", 2, u"\u00E9", 0},         // the ANSI code page is UTF-8
      {CP_THREAD_ACP, 0, "\xC3\xA9", 2, u"\u00E9", 0},
      // Ill-formed input: one U+FFFD per maximal ill-formed part, or failure with the flag.
      {CP_UTF8, 0, "a\xFF" "b", 3, u"a\uFFFDb", 0},
      {CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF" "b", 3, std::nullopt, ERROR_NO_UNICODE_TRANSLATION},
      {CP_UTF8, 0, "\xE2\x82", 2, u"\uFFFD", 0},                   // cut sequence
      {CP_UTF8, 0, "\xE2\x82" "a", 3, u"\uFFFDa", 0},
      {CP_UTF8, 0, "\xC0\xAF", 2, u"\uFFFD\uFFFD", 0},             // overlong
      {CP_UTF8, 0, "\xED\xA0\x80", 3, u"\uFFFD\uFFFD\uFFFD", 0},   // encoded surrogate
      {CP_UTF8, 0, "\xF4\x90\x80\x80", 4, u"\uFFFD\uFFFD\uFFFD\uFFFD", 0},  // past U+10FFFF
      {CP_UTF8, MB_ERR_INVALID_CHARS, "\xED\xA0\x80", 3, std::nullopt, ERROR_NO_UNICODE_TRANSLATION},
      // Arguments and flags.
      {CP_UTF8, 0, "abc", 0, std::nullopt, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, "abc", -2, std::nullopt, ERROR_INVALID_PARAMETER},
      {1252, 0, "abc", 3, std::nullopt, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0x1 /* MB_PRECOMPOSED */, "abc", 3, std::nullopt, ERROR_INVALID_FLAGS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\" flags " << c.flags << " page " << c.code_page);
    // Cleared so that a successful call which wrongly sets an error shows up in the check below.
    SetLastError(0);
    // Size probe: a null output with capacity 0 returns the required length and writes nothing.
    const int needed = MultiByteToWideChar(c.code_page, c.flags, c.input.data(), c.input_count, nullptr, 0);
    // Failing rows get 16 '#' units, enough that their rejection cannot come from a short buffer.
    std::u16string output(c.output ? c.output->size() : 16, u'#');
    const int written = MultiByteToWideChar(c.code_page, c.flags, c.input.data(), c.input_count, output.data(),
                                            static_cast<int>(output.size()));
    if (c.output) {
      EXPECT_EQ(needed, static_cast<int>(c.output->size()));
      EXPECT_EQ(written, needed);
      EXPECT_EQ(output, *c.output);
      EXPECT_EQ(GetLastError(), 0u);
    } else {
      // Both calls must fail; the error checked is the one left by the second call.
      EXPECT_EQ(needed, 0);
      EXPECT_EQ(written, 0);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

// Same checks in the UTF-16 to UTF-8 direction; the supplementary character row passes a count of
// 2, one per surrogate unit.
TEST(WideCharToMultiByte, ConversionsAndFlags) {
  const std::vector<ToNarrow> cases = {
      {CP_UTF8, 0, u"abc", 3, "abc", 0},
      {CP_UTF8, 0, u"abc", -1, std::string("abc\0", 4), 0},
      {CP_UTF8, 0, u"\u00E9t\u00E9", 3, "\xC3\xA9t\xC3\xA9", 0},
      {CP_UTF8, 0, u"\U0001F600", 2, "\xF0\x9F\x98\x80", 0},
      {CP_ACP, 0, u"\u20AC", 1, "\xE2\x82\xAC", 0},
      // Unpaired surrogates: U+FFFD, or failure with the flag.
      {CP_UTF8, 0, u"a\xD800" u"b", 3, "a\xEF\xBF\xBD" "b", 0},
      {CP_UTF8, 0, u"\xDC00\xD800", 2, "\xEF\xBF\xBD\xEF\xBF\xBD", 0},
      {CP_UTF8, 0, u"\xD83D", 1, "\xEF\xBF\xBD", 0},  // the pair is cut by the count
      {CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, std::nullopt, ERROR_NO_UNICODE_TRANSLATION},
      {CP_UTF8, 0, u"abc", 0, std::nullopt, ERROR_INVALID_PARAMETER},
      {65000 /* UTF-7 */, 0, u"abc", 3, std::nullopt, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0x400 /* WC_NO_BEST_FIT_CHARS */, u"abc", 3, std::nullopt, ERROR_INVALID_FLAGS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "input of " << c.input.size() << " units, flags " << c.flags);
    SetLastError(0);
    const int needed =
        WideCharToMultiByte(c.code_page, c.flags, c.input.data(), c.input_count, nullptr, 0, nullptr, nullptr);
    std::string output(c.output ? c.output->size() : 16, '#');
    const int written = WideCharToMultiByte(c.code_page, c.flags, c.input.data(), c.input_count, output.data(),
                                            Count(output), nullptr, nullptr);
    if (c.output) {
      EXPECT_EQ(needed, Count(*c.output));
      EXPECT_EQ(written, needed);
      EXPECT_EQ(output, *c.output);
      EXPECT_EQ(GetLastError(), 0u);
    } else {
      EXPECT_EQ(needed, 0);
      EXPECT_EQ(written, 0);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

TEST(TextConversion, BuffersAndPointers) {
  // Filled with '#' so that any write by a failing call would be visible; the final check relies
  // on narrow[2] still holding it.
  char16_t wide[4] = {u'#', u'#', u'#', u'#'};
  char narrow[4] = {'#', '#', '#', '#'};
  struct Call {
    const char* what;
    int result;
    DWORD error;
  };
  const char16_t* text = u"\u00E9\u00E9";
  BOOL used_default = FALSE;
  std::vector<Call> calls;
  // Captures the last error right after each call, then clears it, so each entry shows only its
  // own call's error.
  const auto record = [&](const char* what, int result) {
    calls.push_back({what, result, GetLastError()});
    SetLastError(0);
  };
  SetLastError(0);
  // Four bytes decode to two UTF-16 units, one more than the capacity of 1.
  record("too small (wide)", MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9\xC3\xA9", 4, wide, 1));
  // Two units encode to four bytes, against a capacity of 3.
  record("too small (narrow)", WideCharToMultiByte(CP_UTF8, 0, text, 2, narrow, 3, nullptr, nullptr));
  record("null output with capacity", MultiByteToWideChar(CP_UTF8, 0, "ab", 2, nullptr, 4));
  record("negative capacity", WideCharToMultiByte(CP_UTF8, 0, text, 2, narrow, -1, nullptr, nullptr));
  record("null input", MultiByteToWideChar(CP_UTF8, 0, nullptr, 2, wide, 4));
  record("default character", WideCharToMultiByte(CP_UTF8, 0, text, 2, narrow, 4, "?", nullptr));
  record("used-default flag", WideCharToMultiByte(CP_UTF8, 0, text, 2, narrow, 4, nullptr, &used_default));
  // Input and output are the same address, and the call is rejected even though the counts alone
  // are valid.
  record("output is the input", MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<LPCSTR>(wide), 2, wide, 4));
  const std::vector<Call> expected = {
      {"too small (wide)", 0, ERROR_INSUFFICIENT_BUFFER},
      {"too small (narrow)", 0, ERROR_INSUFFICIENT_BUFFER},
      {"null output with capacity", 0, ERROR_INVALID_PARAMETER},
      {"negative capacity", 0, ERROR_INVALID_PARAMETER},
      {"null input", 0, ERROR_INVALID_PARAMETER},
      {"default character", 0, ERROR_INVALID_PARAMETER},
      {"used-default flag", 0, ERROR_INVALID_PARAMETER},
      {"output is the input", 0, ERROR_INVALID_PARAMETER},
  };
  // ASSERT rather than EXPECT, so the indexed loop below never reads past either vector.
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].what);
    EXPECT_EQ(calls[i].result, expected[i].result);
    EXPECT_EQ(calls[i].error, expected[i].error);
  }
  // A buffer of exactly the needed size is filled, nothing past it.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", 1, narrow, 2, nullptr, nullptr), 2);
  EXPECT_EQ(narrow[2], '#');
}

}  // namespace
