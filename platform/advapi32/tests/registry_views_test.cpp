// The 64-bit and 32-bit views, the merged HKEY_CLASSES_ROOT and the refusal of machine
// writes without administrator rights.

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/advapi32/tests/registry_fixture.h"
#include "platform/kernel32/elevation.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

using RegistryViewsTest = RegistryTest;

// Describes one write at path and where it must and must not be seen afterwards. stored_at is read
// through the 64-bit view to show where the value physically lives.
struct ViewCase {
  const char* what;
  HKEY root;
  std::u16string path;
  REGSAM written_in;                 // view flag of the write (0: the process's own)
  std::vector<REGSAM> visible_in;    // views that see the value
  std::vector<REGSAM> hidden_in;     // views that do not
  std::u16string stored_at;          // where the 64-bit view finds it ("" = same path)
};

// Cases cover per-application HKLM software keys, which a 32-bit process has redirected under
// WOW6432Node unless it writes with the 64-bit flag. They also cover shared branches (AppID, App
// Paths, SYSTEM, the user's Software) that every view sees, and class ids, which are redirected
// under Classes. Mixed casings such as Wow6432Node and WOW6432Node show that path matching ignores
// case.
TEST_F(RegistryViewsTest, Wow64RedirectionOfA32BitProcess) {
  constexpr REGSAM k32 = KEY_WOW64_32KEY, k64 = KEY_WOW64_64KEY;
  const std::vector<ViewCase> cases = {
      {"product key, default view", HKEY_LOCAL_MACHINE, u"Software\\PDF Parvantel 9", 0, {0, k32}, {k64},
       u"SOFTWARE\\WOW6432Node\\PDF Parvantel 9"},
      {"product key, 64-bit view", HKEY_LOCAL_MACHINE, u"Software\\PDF Parvantel 9\\settings", k64, {k64}, {0, k32}, u""},
      {"product key, 32-bit view", HKEY_LOCAL_MACHINE, u"Software\\PDF Parvantel 9\\Drives", k32, {0, k32}, {k64},
       u"Software\\Wow6432Node\\PDF Parvantel 9\\Drives"},
      {"uninstall entry, default view", HKEY_LOCAL_MACHINE,
       u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PDF Parvantel 9", 0, {0, k32}, {k64},
       u"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PDF Parvantel 9"},
      {"AppID is shared", HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\AppID\\{D3812FE5-F09C-475F-B0E0-26D4F76DDB80}", 0,
       {0, k32, k64}, {}, u""},
      {"CLSID is not", HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\CLSID\\{0844C86B-623E-4E33-BEEB-F547ECCA9D4B}", 0,
       {0, k32}, {k64}, u"SOFTWARE\\Classes\\WOW6432Node\\CLSID\\{0844C86B-623E-4E33-BEEB-F547ECCA9D4B}"},
      {"a shared Windows key", HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\x.exe",
       k32, {0, k32, k64}, {}, u""},
      {"the user's software is shared", HKEY_CURRENT_USER, u"Software\\PDF Parvantel 9\\Installation", 0,
       {0, k32, k64}, {}, u""},
      {"the user's class ids are not", HKEY_CURRENT_USER, u"Software\\Classes\\CLSID\\{1}", 0, {0, k32}, {k64},
       u"Software\\Classes\\Wow6432Node\\CLSID\\{1}"},
      {"SYSTEM is shared", HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Services\\svc", 0, {0, k32, k64}, {}, u""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(WriteString(c.root, c.path, u"v", u"x", c.written_in), 0) << c.what;
    for (const REGSAM view : c.visible_in) {
      EXPECT_EQ(ReadString(c.root, c.path, u"v", view), u"x") << c.what;
    }
    for (const REGSAM view : c.hidden_in) {
      EXPECT_EQ(ReadString(c.root, c.path, u"v", view), std::nullopt) << c.what;
    }
    // An empty stored_at marks a shared or unredirected key, which has no second location to
    // check.
    if (!c.stored_at.empty()) {
      EXPECT_EQ(ReadString(c.root, c.stored_at, u"v", k64), u"x") << c.what;
    }
  }
  // HKLM\SOFTWARE itself opens as its WOW6432Node in the 32-bit view.
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &software), 0);
  // The relative read through the already redirected handle finds the first case's value, so no
  // second redirection is added.
  EXPECT_EQ(ReadString(software, u"PDF Parvantel 9", u"v"), u"x");
  RegCloseKey(software);
}

TEST_F(RegistryViewsTest, A64BitProcessAndA32BitOs) {
  // Sets a 64-bit process on a 64-bit OS. Its default view is the 64-bit one, so SOFTWARE\P stays
  // out of the 32-bit view.
  SetBitness(true, false);
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\P", u"v", u"64"), 0);
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\P", u"v", KEY_WOW64_64KEY), u"64");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\P", u"v", KEY_WOW64_32KEY), std::nullopt);

  // One view only: the flags change nothing.
  SetBitness(false, true);
  // On a 32-bit OS the 32-bit flag redirects nothing, and no WOW6432Node key is created.
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Q", u"v", u"32", KEY_WOW64_32KEY), 0);
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Q", u"v", KEY_WOW64_64KEY), u"32");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node\\Q"));
}

TEST_F(RegistryViewsTest, AProcessStartedWithoutElevationCannotWriteTheMachine) {
  // The machine's programs run elevated, but the desktop shell started this one.
  setenv(pv::platform::kElevationVariable, "0", 1);
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\PDF Parvantel 9", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\PDF Parvantel 9", u"v", u"x"), 0);
  unsetenv(pv::platform::kElevationVariable);
  EXPECT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\PDF Parvantel 9", u"v", u"x"), 0);
}

TEST_F(RegistryViewsTest, ClassesRootMergesUserOverMachine) {
  // HKCR shows the machine's class until the user defines the same name. The user's ".PDF" then
  // wins over ".pdf" because names match regardless of case.
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\.pdf", u"", u"MachineProg"), 0);
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\OnlyMachine", u"", u"m"), 0);
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u".pdf", u""), u"MachineProg");
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Classes\\.PDF", u"", u"UserProg"), 0);
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Classes\\OnlyUser", u"", u"u"), 0);
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u".pdf", u""), u"UserProg");

  // Subkeys of both, once each, in name order.
  std::vector<std::u16string> names;
  char16_t name[260];
  DWORD length = 260;
  // length is reset before each call, and the returned length sizes each stored name.
  for (DWORD i = 0; RegEnumKeyExW(HKEY_CLASSES_ROOT, i, name, &(length = 260), nullptr, nullptr, nullptr, nullptr) == 0;
       ++i) {
    names.emplace_back(name, length);
  }
  // A name that exists in both trees is listed only once.
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](auto& n) { return n == u".pdf" || n == u".PDF"; }), 1);
  for (const auto* expected : {u"AppID", u"CLSID", u"OnlyMachine", u"OnlyUser"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << ToUtf8(expected);
  }
  // The order compares upper-cased names, so it ignores case.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](auto& a, auto& b) { return Upcase(a) < Upcase(b); }));

  // New keys go to the machine, unless only the user has the parent.
  ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, u"CLSID\\{0844C86B-623E-4E33-BEEB-F547ECCA9D4B}\\Elevation", u"x", u"1"), 0);
  // The machine has the CLSID parent, so the key is created in the machine tree and read back
  // through the process's default, 32-bit view.
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\CLSID\\{0844C86B-623E-4E33-BEEB-F547ECCA9D4B}\\Elevation",
                       u"x"),
            u"1");
  // The 64-bit view finds the key under Classes\WOW6432Node, so the HKCR write followed the 32-bit
  // redirection of class ids.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE,
                        u"SOFTWARE\\Classes\\WOW6432Node\\CLSID\\{0844C86B-623E-4E33-BEEB-F547ECCA9D4B}", KEY_WOW64_64KEY));
  // Only the user has OnlyUser, so the new subkey goes to the user's classes.
  ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, u"OnlyUser\\shell\\open", u"", u"cmd"), 0);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"Software\\Classes\\OnlyUser\\shell\\open", u""), u"cmd");

  // Deleting through HKCR removes the key it sees: the user's first.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u".pdf"), 0);
  // With the user's key deleted, HKCR falls back to the machine's value.
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u".pdf", u""), u"MachineProg");
}

// Holds a label for failure messages, a deferred call, and the status it must return.
struct RefusalCase {
  const char* call;
  std::function<LSTATUS()> run;
  LSTATUS expected;
};

// The keys are written while still elevated. SetElevated(false) then saves the profile so the
// following calls run unelevated. A status of 5 is ERROR_ACCESS_DENIED.
TEST_F(RegistryViewsTest, WithoutAdministratorRightsTheMachineIsReadOnly) {
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\PDF Parvantel 9\\Leaf", u"v", u"x"), 0);
  ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, u"PDF Parvantel 9", u"AppUserModelID", u"x"), 0);
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Classes\\UserProgId", u"", u"x"), 0);
  SetElevated(false);
  // Both factories capture by value and close the handle on success, so the cases can run later
  // without leaking handles.
  auto create = [](HKEY root, const char16_t* path, REGSAM access) {
    return [=] {
      HKEY key = nullptr;
      const auto status = RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr);
      if (status == 0) RegCloseKey(key);
      return status;
    };
  };
  auto open = [](HKEY root, const char16_t* path, REGSAM access) {
    return [=] {
      HKEY key = nullptr;
      const auto status = RegOpenKeyExW(root, path, 0, access, &key);
      if (status == 0) RegCloseKey(key);
      return status;
    };
  };
  const BYTE data[4] = {1, 0, 0, 0};
  // Reading and reopening existing machine keys for reading still succeed, and so do user-side
  // writes through HKCU and HKCR. Writes that land in the machine tree, HKCR classes the machine
  // owns, new classes and HKEY_USERS\.DEFAULT are refused.
  const std::vector<RefusalCase> cases = {
      {"create a machine key", create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\PDF Parvantel 9\\New", KEY_WRITE), 5},
      {"open a machine key for writing", open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\PDF Parvantel 9", KEY_WRITE), 5},
      {"open a machine key with all access", open(HKEY_LOCAL_MACHINE, u"SOFTWARE", KEY_ALL_ACCESS | KEY_WOW64_64KEY), 5},
      {"open a machine key for reading", open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\PDF Parvantel 9", KEY_READ), 0},
      {"create an existing machine key for reading", create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft", KEY_READ), 0},
      {"set a value on the machine root", [&] { return RegSetValueExW(HKEY_LOCAL_MACHINE, u"v", 0, REG_DWORD, data, 4); }, 5},
      {"delete a machine key", [] { return RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\PDF Parvantel 9\\Leaf"); }, 5},
      {"write a class of the machine", create(HKEY_CLASSES_ROOT, u"PDF Parvantel 9", KEY_WRITE), 5},
      {"delete a class value of the machine", [] {
         HKEY key = nullptr;
         // The handle is opened for reading only. The delete itself must return 5, and the open's
         // result is not checked.
         RegOpenKeyExW(HKEY_CLASSES_ROOT, u"PDF Parvantel 9", 0, KEY_READ, &key);
         const auto status = RegDeleteValueW(key, u"AppUserModelID");
         RegCloseKey(key);
         return status;
       }, 5},
      {"create a new class", create(HKEY_CLASSES_ROOT, u"NewProgId", KEY_WRITE), 5},
      {"write a class of the user", create(HKEY_CLASSES_ROOT, u"UserProgId\\shell", KEY_WRITE), 0},
      {"write the default user", create(HKEY_USERS, u".DEFAULT\\Software\\x", KEY_WRITE), 5},
      {"write the current user", create(HKEY_CURRENT_USER, u"Software\\PDF Parvantel 9", KEY_WRITE), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.run(), c.expected) << c.call;
  }

  // A leaf that cannot be deleted: the recursive delete's next step, enumerating its
  // first subkey, ends with "no more items".
  HKEY leaf = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\PDF Parvantel 9\\Leaf", 0, KEY_READ, &leaf), 0);
  char16_t name[260];
  DWORD length = 260;
  EXPECT_EQ(RegEnumKeyExW(leaf, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(leaf);
  // The refused delete left the leaf's value in place.
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\PDF Parvantel 9\\Leaf", u"v"), u"x");
}

}  // namespace
}  // namespace pv::platform
