/*
 * Tests conversion of GUIDs to and from their braced text form, 38 characters plus a terminator.
 * It also checks that malformed text is refused while leaving the output untouched, and that
 * CoCreateGuid yields distinct version 4 GUIDs. Text formats through the caller-buffer function,
 * while the loop also checks the CoTaskMemAlloc'd form and parsing back.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/include/ole32.h"

namespace {

std::u16string Text(const GUID& guid) {
  char16_t buffer[39];
  // The returned count includes the terminator: 38 characters plus 1 gives 39.
  EXPECT_EQ(StringFromGUID2(guid, buffer, 39), 39);
  return buffer;
}

TEST(Guids, TextFormsRoundTrip) {
  struct {
    GUID guid;
    std::u16string text;
  } const cases[] = {
      {GUID_NULL, u"{00000000-0000-0000-0000-000000000000}"},
      {IID_IUnknown, u"{00000000-0000-0000-C000-000000000046}"},
      {{0xD3812FE5, 0xF09C, 0x475F, {0xB0, 0xE0, 0x26, 0xD4, 0xF7, 0x6D, 0xDB, 0x80}},
       u"{D3812FE5-F09C-475F-B0E0-26D4F76DDB80}"},
      {{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
       u"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.guid), c.text);
    LPOLESTR allocated = nullptr;
    ASSERT_EQ(StringFromCLSID(c.guid, &allocated), S_OK);
    EXPECT_EQ(std::u16string(allocated), c.text);
    CoTaskMemFree(allocated);
    CLSID parsed{};
    ASSERT_EQ(CLSIDFromString(c.text.c_str(), &parsed), S_OK);
    EXPECT_TRUE(IsEqualGUID(parsed, c.guid));
  }
  // Parsing accepts lowercase hex digits, while formatting always writes uppercase.
  CLSID lower{};
  ASSERT_EQ(CLSIDFromString(u"{d3812fe5-f09c-475f-b0e0-26d4f76ddb80}", &lower), S_OK);
  EXPECT_EQ(Text(lower), u"{D3812FE5-F09C-475F-B0E0-26D4F76DDB80}");
}

TEST(Guids, MalformedTextIsRefused) {
  // In order: empty, no braces, a short last group, a missing dash, a trailing character, a
  // non-hex digit, and a truncated text.
  for (const char16_t* text : {u"", u"D3812FE5-F09C-475F-B0E0-26D4F76DDB80", u"{D3812FE5-F09C-475F-B0E0-26D4F76DDB8}",
                               u"{D3812FE5-F09C-475F-B0E026D4F76DDB80}", u"{D3812FE5-F09C-475F-B0E0-26D4F76DDB80}x",
                               u"{G3812FE5-F09C-475F-B0E0-26D4F76DDB80}", u"{D3812FE5"}) {
    CLSID clsid = IID_IUnknown;
    EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING);
    EXPECT_TRUE(IsEqualGUID(clsid, IID_IUnknown));  // untouched
  }
  char16_t small[38];
  // One unit short of the 39 needed, so nothing is written and 0 is returned.
  EXPECT_EQ(StringFromGUID2(GUID_NULL, small, 38), 0);
}

TEST(Guids, CreatedGuidsAreRandomVersion4) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 64; ++i) {
    GUID guid{};
    ASSERT_EQ(CoCreateGuid(&guid), S_OK);
    // The version is the top four bits of Data3, and the variant is the top two bits of Data4[0],
    // which must be binary 10.
    EXPECT_EQ(guid.Data3 >> 12, 4);
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
    seen.insert(Text(guid));
  }
  // Any duplicate among the 64 texts would shrink the set.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
