/*
 * Exercises the registry helpers on the machine fixture: existence checks, the 32- and 64-bit
 * views, the typed readers and writers, deletion of values and of whole trees, value enumeration,
 * and the text a failure carries. Every failure is observed through RaisedCode, which turns a
 * WinException into the Windows code it holds, so each test compares codes instead of writing its
 * own handlers. The fixture's WriteRaw and ReadRaw place or inspect exact bytes and types,
 * including some the wrapper's own writers would never produce. SetElevated rewrites the fixture's
 * profile, and after it the tests expect machine-hive writes and deletions to fail.
 */
#include "win-common/src/registry.h"

#include <cstring>
#include <functional>
#include <optional>

#include <boost/exception/get_error_info.hpp>

#include "win-common/src/tests/machine_fixture.h"
#include "win-common/src/win_exception.h"

namespace WinCommon {
namespace {

using Testing::ReadRaw;
using Testing::WriteRaw;

// Subkey under SOFTWARE that the tests create and inspect. Most keys below are built on it, in
// either hive.
constexpr char16_t kKey[] = u"SOFTWARE\\Parvantel Test";

// The Windows code the call raised WinException with; nullopt when it returned.
std::optional<std::uint32_t> RaisedCode(const std::function<void()>& call) {
  // Only WinException is caught here. Any other exception leaves the helper and fails the test
  // through gtest.
  try {
    call();
  } catch (const WinException& e) {
    const auto* code = boost::get_error_info<win_error_>(e);
    // A WinException with no code maps to 0xFFFFFFFF. No expectation here uses that value, so a
    // missing code still fails the comparison.
    return code ? *code : 0xFFFFFFFFu;
  }
  // Reached only when the call returned normally.
  return std::nullopt;
}

class RegistryTest : public Testing::MachineTest {
 protected:
  // Stores the flag in the fixture's profile and saves it. Tests call this before the registry
  // calls whose rights it should govern.
  void SetElevated(bool elevated) {
    profile_.elevated = elevated;
    SaveProfile();
  }
};

TEST_F(RegistryTest, ExistenceOfKeysAndValues) {
  const std::u16string key = kKey;
  EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, key));
  // The value test opens the key first: a missing key is an error there.
  EXPECT_EQ(RaisedCode([&] { Registry::ValueExist(HKEY_LOCAL_MACHINE, key, u"v"); }), 2u);

  Registry::SaveString(HKEY_LOCAL_MACHINE, key, u"v", u"x");
  EXPECT_TRUE(Registry::KeyExists(HKEY_LOCAL_MACHINE, key));
  EXPECT_TRUE(Registry::ValueExist(HKEY_LOCAL_MACHINE, key, u"v"));
  EXPECT_FALSE(Registry::ValueExist(HKEY_LOCAL_MACHINE, key, u"other"));
  // The empty name is the key's default value, which was never written.
  EXPECT_FALSE(Registry::ValueExist(HKEY_LOCAL_MACHINE, key, u""));

  // A handle that names no key is no "missing" answer but an error.
  const HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));
  // The expected error, rather than false, shows that KeyExists answers false only for a missing
  // key, not for every failed open.
  EXPECT_EQ(RaisedCode([&] { Registry::KeyExists(bogus, key); }), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
}

// Each case writes under its own subkey, named by a digit from 0 to 3. This keeps one case's key
// from showing up in another case's view checks.
TEST_F(RegistryTest, ViewsOfA32BitProcessOn64BitWindows) {
  struct Case {
    Registry::CapacityKey writtenIn;
    bool in32;
    bool in64;
  };
  const Case cases[] = {
      {Registry::View32, true, false},
      {Registry::View64, false, true},
      {Registry::DefaultView, true, false},  // the process's own view is the 32-bit one
      {static_cast<Registry::CapacityKey>(3), true, false},  // any other value is the default view
  };
  int n = 0;
  for (const auto& c : cases) {
    // n is incremented after the digit is formed, so n is one past the case index when it is
    // streamed. Failure messages therefore number the cases from 1.
    const std::u16string key = std::u16string(kKey) + u"\\" + char16_t(u'0' + n++);
    Registry::SaveIntEx(HKEY_LOCAL_MACHINE, key.c_str(), u"n", 7, c.writtenIn);
    EXPECT_EQ(Registry::KeyExistsEx(HKEY_LOCAL_MACHINE, key, Registry::View32), c.in32) << n;
    EXPECT_EQ(Registry::KeyExistsEx(HKEY_LOCAL_MACHINE, key, Registry::View64), c.in64) << n;
    // Reads back through a view where the key is expected to exist, since the other view has no
    // such key.
    const auto view = c.in64 ? Registry::View64 : Registry::View32;
    EXPECT_TRUE(Registry::ValueExistEx(HKEY_LOCAL_MACHINE, key, u"n", view)) << n;
    std::int32_t value = 0;
    Registry::LoadIntEx(HKEY_LOCAL_MACHINE, key.c_str(), u"n", value, view);
    EXPECT_EQ(value, 7) << n;
  }
  // The 32-bit view is WOW6432Node as the 64-bit view sees it.
  EXPECT_TRUE(Registry::KeyExistsEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node\\Parvantel Test\\0", Registry::View64));
}

// LoadInt is expected to copy however many bytes the value holds into its 32-bit output, whatever
// the value's type. It fails with ERROR_MORE_DATA when there are more than four bytes.
TEST_F(RegistryTest, LoadIntReadsAtMostFourBytesOfAnyType) {
  const std::uint64_t eight = 1;
  const std::uint16_t two = 0xBEEF;
  const std::int32_t four = -42;
  WriteRaw(HKEY_LOCAL_MACHINE, kKey, u"eight", REG_QWORD, &eight, 8);
  WriteRaw(HKEY_LOCAL_MACHINE, kKey, u"two", REG_BINARY, &two, 2);
  WriteRaw(HKEY_LOCAL_MACHINE, kKey, u"four", REG_DWORD, &four, 4);

  // Seeded with a known pattern so that a short read shows which bytes were overwritten.
  std::int32_t value = 0x11223344;
  // The later expectation 0x1122BEEF also proves this failure left value untouched. Had the eight
  // bytes 1,0,0,0,… been copied, the upper half would have been zero.
  EXPECT_EQ(RaisedCode([&] { Registry::LoadInt(HKEY_LOCAL_MACHINE, kKey, u"eight", value); }),
            static_cast<std::uint32_t>(ERROR_MORE_DATA));
  Registry::LoadInt(HKEY_LOCAL_MACHINE, kKey, u"two", value);
  EXPECT_EQ(static_cast<std::uint32_t>(value), 0x1122BEEFu);  // only the two low bytes change
  Registry::LoadInt(HKEY_LOCAL_MACHINE, kKey, u"four", value);
  EXPECT_EQ(value, -42);
  EXPECT_EQ(RaisedCode([&] { Registry::LoadInt(HKEY_LOCAL_MACHINE, kKey, u"missing", value); }), 2u);
}

// Each case stores raw UTF-16 units with an explicit byte count of units times two. Terminated,
// unterminated and non-string data therefore reach LoadStringW exactly as written.
TEST_F(RegistryTest, LoadStringReadsAnyValueAsText) {
  struct Case {
    const char16_t* name;
    DWORD type;
    std::u16string data;  // the stored UTF-16 units
    std::u16string expected;
  };
  // The expectations end the text at the first NUL unit, so REG_MULTI_SZ yields only its first
  // string. Unterminated or binary data yields all of its units.
  const std::vector<Case> cases = {
      {u"sz", REG_SZ, std::u16string(u"hello\0", 6), u"hello"},
      {u"unterminated", REG_SZ, u"abc", u"abc"},
      {u"expand", REG_EXPAND_SZ, std::u16string(u"%TEMP%\\x\0", 9), u"%TEMP%\\x"},  // not expanded
      {u"multi", REG_MULTI_SZ, std::u16string(u"one\0two\0\0", 9), u"one"},
      {u"binary", REG_BINARY, u"AB", u"AB"},
  };
  for (const auto& c : cases) {
    WriteRaw(HKEY_CURRENT_USER, kKey, c.name, c.type, c.data.data(), static_cast<DWORD>(c.data.size() * 2));
    // Preset to a non-empty string so each case proves the old content is replaced, not appended
    // to.
    std::u16string value = u"previous";
    Registry::LoadStringW(HKEY_CURRENT_USER, kKey, c.name, value);
    EXPECT_EQ(value, c.expected) << static_cast<int>(c.type);
  }
  // An odd byte count keeps the whole units and the half one.
  const char odd[] = {'A', 0, 'B'};
  WriteRaw(HKEY_CURRENT_USER, kKey, u"odd", REG_BINARY, odd, 3);
  std::u16string value;
  Registry::LoadStringEx(HKEY_CURRENT_USER, kKey, u"odd", value, Registry::View64);
  EXPECT_EQ(value, std::u16string(u"AB"));

  // A value without data leaves the output as it was.
  WriteRaw(HKEY_CURRENT_USER, kKey, u"empty", REG_SZ, nullptr, 0);
  value = u"kept";
  Registry::LoadStringW(HKEY_CURRENT_USER, kKey, u"empty", value);
  EXPECT_EQ(value, u"kept");
  EXPECT_EQ(RaisedCode([&] { Registry::LoadStringW(HKEY_CURRENT_USER, kKey, u"missing", value); }), 2u);
  // A failed read leaves the output untouched as well.
  EXPECT_EQ(value, u"kept");
}

// Checks the stored bytes: SaveULong writes eight bytes as REG_QWORD, SaveString writes UTF-16
// plus a terminator as REG_SZ, and SaveIntEx writes four bytes as REG_DWORD.
TEST_F(RegistryTest, WritersStoreTypesAndSizes) {
  Registry::SaveULong(HKEY_LOCAL_MACHINE, kKey, u"q", 5);
  Registry::SaveString(HKEY_LOCAL_MACHINE, kKey, u"s", u"abc");
  Registry::SaveString(HKEY_LOCAL_MACHINE, kKey, u"cut", std::u16string(u"ab\0cd", 5));
  Registry::SaveIntEx(HKEY_LOCAL_MACHINE, kKey, u"d", -1, Registry::DefaultView);

  const auto q = ReadRaw(HKEY_LOCAL_MACHINE, kKey, u"q");
  EXPECT_EQ(q.type, REG_QWORD);
  EXPECT_EQ(q.data, (std::vector<BYTE>{5, 0, 0, 0, 0, 0, 0, 0}));
  const auto s = ReadRaw(HKEY_LOCAL_MACHINE, kKey, u"s");
  EXPECT_EQ(s.type, REG_SZ);
  EXPECT_EQ(s.data, (std::vector<BYTE>{'a', 0, 'b', 0, 'c', 0, 0, 0}));  // with its terminator
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, kKey, u"cut").data, (std::vector<BYTE>{'a', 0, 'b', 0, 0, 0}));
  const auto d = ReadRaw(HKEY_LOCAL_MACHINE, kKey, u"d");
  EXPECT_EQ(d.type, REG_DWORD);
  // -1 as a 32-bit two's-complement value is four 0xFF bytes.
  EXPECT_EQ(d.data, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// After SetElevated(false), each kind of writer, including one with an explicit View64, is
// expected to get ERROR_ACCESS_DENIED in HKEY_LOCAL_MACHINE.
TEST_F(RegistryTest, MachineWritesNeedAdministratorRights) {
  SetElevated(false);
  constexpr auto denied = static_cast<std::uint32_t>(ERROR_ACCESS_DENIED);
  EXPECT_EQ(RaisedCode([] { Registry::SaveULong(HKEY_LOCAL_MACHINE, kKey, u"q", 5); }), denied);
  EXPECT_EQ(RaisedCode([] { Registry::SaveIntEx(HKEY_LOCAL_MACHINE, kKey, u"d", 1, Registry::View64); }), denied);
  EXPECT_EQ(RaisedCode([] { Registry::SaveString(HKEY_LOCAL_MACHINE, kKey, u"s", u"x"); }), denied);
  // The user's own hive stays writable.
  EXPECT_EQ(RaisedCode([] { Registry::SaveString(HKEY_CURRENT_USER, kKey, u"s", u"x"); }), std::nullopt);
}

// DeleteKey removes only the named value. The key and its other values stay.
TEST_F(RegistryTest, DeleteKeyDeletesAValueAndKeepsTheKey) {
  Registry::SaveString(HKEY_CURRENT_USER, kKey, u"a", u"1");
  Registry::SaveString(HKEY_CURRENT_USER, kKey, u"b", u"2");
  Registry::DeleteKey(HKEY_CURRENT_USER, kKey, u"a");
  EXPECT_TRUE(Registry::KeyExists(HKEY_CURRENT_USER, kKey));
  EXPECT_FALSE(Registry::ValueExist(HKEY_CURRENT_USER, kKey, u"a"));
  EXPECT_TRUE(Registry::ValueExist(HKEY_CURRENT_USER, kKey, u"b"));

  // Deleting the same value again, or deleting under a key that does not exist, fails with code 2
  // instead of passing silently.
  EXPECT_EQ(RaisedCode([] { Registry::DeleteKey(HKEY_CURRENT_USER, kKey, u"a"); }), 2u);
  EXPECT_EQ(RaisedCode([] { Registry::DeleteKey(HKEY_CURRENT_USER, u"Software\\Missing", u"a"); }), 2u);
}

// Builds branches of different depths under the root, puts a value on the root itself, and adds a
// sibling key whose name begins with the root's name. The sibling checks that only the named key's
// own tree is removed.
TEST_F(RegistryTest, DeleteSectionRemovesATreeDeepestFirst) {
  const std::u16string root = kKey;
  for (const auto* path : {u"\\a\\b\\c", u"\\a\\b2", u"\\z"}) {
    Registry::SaveString(HKEY_LOCAL_MACHINE, root + path, u"v", u"x");
  }
  Registry::SaveString(HKEY_LOCAL_MACHINE, root, u"v", u"x");
  Registry::SaveString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parvantel Test2", u"v", u"sibling");

  Registry::DeleteSection(HKEY_LOCAL_MACHINE, root);
  EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, root));
  EXPECT_TRUE(Registry::KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parvantel Test2"));
  // The parent SOFTWARE survives, so removal stops at the named key.
  EXPECT_TRUE(Registry::KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE"));

  // Already gone: nothing to do, no error.
  EXPECT_EQ(RaisedCode([&] { Registry::DeleteSection(HKEY_LOCAL_MACHINE, root); }), std::nullopt);
}

// Without administrator rights these keys cannot be deleted. Both cases are expected to raise
// ERROR_NO_MORE_ITEMS rather than access denied.
TEST_F(RegistryTest, DeleteSectionOfKeysThatCannotBeDeleted) {
  Registry::SaveString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Leaf", u"v", u"x");
  Registry::SaveString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\child", u"v", u"x");
  SetElevated(false);
  // A leaf that cannot be deleted is found to have no subkey to work on.
  EXPECT_EQ(RaisedCode([] { Registry::DeleteSection(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Leaf"); }),
            static_cast<std::uint32_t>(ERROR_NO_MORE_ITEMS));
  // In a tree the child's failure is what is raised.
  EXPECT_EQ(RaisedCode([] { Registry::DeleteSection(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree"); }),
            static_cast<std::uint32_t>(ERROR_NO_MORE_ITEMS));
  // The failed deletion leaves the child in place.
  EXPECT_TRUE(Registry::KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\child"));
}

// Names are expected in the order they were written, with the default value's empty name among
// them. The 300-character name is skipped without an error.
TEST_F(RegistryTest, EnumerateSubvaluesListsValueNamesInOrder) {
  const std::u16string key = std::u16string(kKey) + u"\\Links";
  Registry::SaveString(HKEY_LOCAL_MACHINE, key, u"zeta", u"1");
  Registry::SaveString(HKEY_LOCAL_MACHINE, key, u"alpha", u"2");
  Registry::SaveString(HKEY_LOCAL_MACHINE, key, u"", u"default");
  // A name too long for the 260-character buffer is passed over.
  Registry::SaveString(HKEY_LOCAL_MACHINE, key, std::u16string(300, u'n'), u"3");
  Registry::SaveString(HKEY_LOCAL_MACHINE, key, u"mid", u"4");

  // View32 is where the writes above, which chose no view, are expected to land.
  const auto names = Registry::EnumerateSubvaluesEx(HKEY_LOCAL_MACHINE, key, Registry::View32);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(*names, (std::vector<std::u16string>{u"zeta", u"alpha", u"", u"mid"}));

  // Written in the 32-bit view: the 64-bit view has no such key.
  EXPECT_EQ(RaisedCode([&] { Registry::EnumerateSubvaluesEx(HKEY_LOCAL_MACHINE, key, Registry::View64); }), 2u);

  // SaveIntEx takes a pointer here, so the temporary key string is passed through c_str.
  Registry::SaveIntEx(HKEY_LOCAL_MACHINE, (key + u"\\sub").c_str(), u"n", 1, Registry::DefaultView);
  Registry::DeleteKey(HKEY_LOCAL_MACHINE, (key + u"\\sub").c_str(), u"n");
  // A key whose only value was removed enumerates to an empty list, not to a null pointer or an
  // error.
  const auto none = Registry::EnumerateSubvaluesEx(HKEY_LOCAL_MACHINE, key + u"\\sub", Registry::DefaultView);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->empty());
}

// ValueExist raises code 2 for the missing key. The carried text is the system's message for that
// code, with its line end.
TEST_F(RegistryTest, FailuresCarryTheSystemText) {
  try {
    Registry::ValueExist(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing", u"v");
    FAIL() << "no exception";
  } catch (const WinException& e) {
    EXPECT_EQ(GetErrorMessage(e), "The system cannot find the file specified.\r\n");
  }
}

}  // namespace
}  // namespace WinCommon
