/*
 * Tests FormatMessageW and FormatMessageA on system message texts, with the same table run through
 * both. Each case gives a code, a language id and either the expected text or the expected
 * failure. Allocated results are released with LocalFree. Other tests cover caller-supplied
 * buffers, flag combinations that are refused, and LocalFree refusing memory it did not allocate.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"

namespace {

// The call allocates the result, leaves inserts unexpanded, and takes its text from the system
// table.
constexpr DWORD kSystemFlags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;

// A language of 0, 0x0400 or 0x0409 yields the English text, and 0x0407 is refused.
struct Case {
  DWORD code;
  DWORD language;
  std::string text;  // empty when the call fails
  // The expected last error, 0 when the text is found.
  DWORD error;
};

// Texts of codes the program reports, and the failures that make callers fall back to
// their own table or the decimal number.
const std::vector<Case> kCases = {
    {ERROR_FILE_NOT_FOUND, 0x0409, "The system cannot find the file specified.\r\n", 0},
    {ERROR_ACCESS_DENIED, 0x0400, "Access is denied.\r\n", 0},
    {ERROR_SHARING_VIOLATION, 0,
     "The process cannot access the file because it is being used by another process.\r\n", 0},
    {ERROR_INVALID_PARAMETER, 0x0409, "The parameter is incorrect.\r\n", 0},
    {ERROR_INSUFFICIENT_BUFFER, 0x0409, "The data area passed to a system call is too small.\r\n", 0},
    {ERROR_NO_UNICODE_TRANSLATION, 0x0409,
     "No mapping for the Unicode character exists in the target multi-byte code page.\r\n", 0},
    {1603, 0x0409, "Fatal error during installation.\r\n", 0},
    {1618, 0x0409,
     "Another installation is already in progress. Complete that installation before proceeding with this "
     "install.\r\n",
     0},
    {3010, 0x0409,
     "The requested operation is successful. Changes will not be effective until the system is rebooted.\r\n", 0},
    {static_cast<DWORD>(E_FAIL), 0, "Unspecified error\r\n", 0},
    {static_cast<DWORD>(E_NOINTERFACE), 0, "No such interface supported\r\n", 0},
    {0x80010106 /* RPC_E_CHANGED_MODE */, 0, "Cannot change thread mode after it is set.\r\n", 0},
    // An HRESULT carrying a Windows error has that error's text.
    {static_cast<DWORD>(E_ACCESSDENIED), 0, "Access is denied.\r\n", 0},
    {static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), 0x0409,
     "The system cannot find the file specified.\r\n", 0},
    {12345, 0x0409, "", ERROR_MR_MID_NOT_FOUND},
    {0x80040201, 0, "", ERROR_MR_MID_NOT_FOUND},  // callers print "IDispatch error #1"
    {0x12345678, 0, "", ERROR_MR_MID_NOT_FOUND},
    // The machine is an English installation: no German messages.
    {ERROR_FILE_NOT_FOUND, 0x0407, "", ERROR_RESOURCE_LANG_NOT_FOUND},
};

// The expected text is ASCII, so widening each char gives the expected UTF-16 text. The returned
// length counts "\r\n" but not the terminator; for example, "Access is denied.\r\n" gives 19.
TEST(FormatMessage, SystemTextsInAllocatedBuffers) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " language " << c.language);
    char16_t* wide = nullptr;
    SetLastError(0);
    const DWORD wide_length =
        FormatMessageW(kSystemFlags, nullptr, c.code, c.language, reinterpret_cast<LPWSTR>(&wide), 0, nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(wide_length, c.text.size());
    if (c.text.empty()) {
      // On failure nothing is allocated, and the pointer stays null.
      EXPECT_EQ(wide, nullptr);
    } else {
      ASSERT_NE(wide, nullptr);
      EXPECT_EQ(std::u16string(wide), std::u16string(c.text.begin(), c.text.end()));
      // LocalFree returns null when the release succeeds.
      EXPECT_EQ(LocalFree(wide), nullptr);
    }

    char* narrow = nullptr;
    SetLastError(0);
    const DWORD narrow_length =
        FormatMessageA(kSystemFlags, nullptr, c.code, c.language, reinterpret_cast<LPSTR>(&narrow), 0, nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(narrow_length, c.text.size());
    if (!c.text.empty()) {
      ASSERT_NE(narrow, nullptr);
      EXPECT_EQ(std::string(narrow), c.text);
      EXPECT_EQ(LocalFree(narrow), nullptr);
    }
  }
}

// The text needs 19 characters plus a terminator. Eight slots are too few, so the call returns 0
// with ERROR_INSUFFICIENT_BUFFER. Twenty slots fit exactly, and the call returns 19.
TEST(FormatMessage, CallersBuffer) {
  const std::string expected = "Access is denied.\r\n";
  char16_t small[8] = {};
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED,
                           0x0409, small, 8, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  char exact[20] = {};
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0x0409, exact, 20, nullptr),
            expected.size());
  EXPECT_EQ(std::string(exact), expected);
}

TEST(FormatMessage, RefusedRequests) {
  struct Refused {
    DWORD flags;
    bool null_buffer;
  };
  // Each request is refused with 0 and ERROR_INVALID_PARAMETER. These are: a string source, two
  // sources at once, no source at all, a nonzero line width in the low byte, and a null buffer
  // pointer with allocation requested.
  const std::vector<Refused> refused = {
      {FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, false},
      {FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM, false},
      {FORMAT_MESSAGE_IGNORE_INSERTS, false},                                     // no source
      {FORMAT_MESSAGE_FROM_SYSTEM | 80 /* maximum line width */, false},
      {kSystemFlags, true},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.flags);
    char16_t buffer[256];
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(r.flags, nullptr, ERROR_ACCESS_DENIED, 0, r.null_buffer ? nullptr : buffer, 256, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(LocalFree, RefusesMemoryItDidNotGiveOut) {
  // Releasing null succeeds and returns null.
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  char* text = nullptr;
  ASSERT_GT(FormatMessageA(kSystemFlags, nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(LocalFree(text), nullptr);
  // A second release, or memory from elsewhere, is handed back with ERROR_INVALID_HANDLE.
  SetLastError(0);
  // A failed release returns the pointer unchanged, which is also the result for the stack address
  // below.
  EXPECT_EQ(LocalFree(text), text);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  int local = 0;
  EXPECT_EQ(LocalFree(&local), &local);
}

}  // namespace
