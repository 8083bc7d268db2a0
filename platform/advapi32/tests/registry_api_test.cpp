// The Reg* functions: status codes per call, value types, names, enumeration, handles.

#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/advapi32/tests/registry_fixture.h"
#include "platform/include/kernel32.h"

namespace pv::platform {
namespace {

// Every test works in this key under HKEY_CURRENT_USER. Names match case-insensitively, so
// SOFTWARE\test reaches it too.
constexpr const char16_t* kTest = u"Software\\Test";

class RegistryApiTest : public RegistryTest {
 public:  // the status table's calls use the open key
  // Each test starts from the same key: four values created in the order sz, dw, qw, short, and
  // one subkey, Child. The status table depends on this, since value index 4 and key index 1 are
  // past the end.
  void SetUp() override {
    RegistryTest::SetUp();
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTest, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr), 0);
    ASSERT_EQ(Set(u"sz", REG_SZ, SzBytes(u"hello")), 0);
    ASSERT_EQ(Set(u"dw", REG_DWORD, {7, 0, 0, 0}), 0);
    ASSERT_EQ(Set(u"qw", REG_QWORD, {5, 0, 0, 0, 0, 0, 0, 0}), 0);
    ASSERT_EQ(Set(u"short", REG_BINARY, {0xAA, 0xBB}), 0);
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, u"Child", 0, nullptr, 0, KEY_WRITE, nullptr, &child, nullptr), 0);
    // Only the handle is closed; the key Child stays, which is why deleting Software\Test in the
    // status table is refused.
    RegCloseKey(child);
  }
  void TearDown() override { RegCloseKey(key_); }

  LSTATUS Set(const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExW(key_, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
  }
  // This uses EXPECT, not ASSERT, because the helper returns a value; a failed open is recorded
  // and the test continues.
  HKEY Open(const char16_t* path, REGSAM access) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key), 0);
    return key;
  }

  // key_ is opened with KEY_ALL_ACCESS in SetUp and closed in TearDown; the lambdas reach it as
  // t.key_.
  HKEY key_ = nullptr;
};

// One row of the status table: a label printed on failure, the call to make against the fixture,
// and the LSTATUS it must return.
struct StatusCase {
  const char* call;
  std::function<LSTATUS(RegistryApiTest&)> run;
  LSTATUS expected;
};

TEST_F(RegistryApiTest, StatusCodesPerCall) {
  // An arbitrary value not obtained from any open or create call, used where the API must reject
  // an unknown handle with 6.
  const HKEY bogus = reinterpret_cast<HKEY>(0x7777);
  // Expected codes are Win32 error numbers: 2 file not found, 5 access denied, 6 invalid handle,
  // 87 invalid parameter, 161 bad path name, 234 more data, 259 no more items, 998 no access. The
  // sizes follow from SetUp. "Child" needs 6 characters with its terminator, so a 5-character
  // buffer gives 234. The same holds for 2 characters for "sz" and for 4 bytes for the 8-byte qw.
  const std::vector<StatusCase> cases = {
      {"open existing", [](auto&) { HKEY k; auto s = RegOpenKeyExW(HKEY_CURRENT_USER, kTest, 0, KEY_READ, &k); RegCloseKey(k); return s; }, 0},
      {"open missing key", [](auto&) { HKEY k; return RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nope", 0, KEY_READ, &k); }, 2},
      {"open without result", [](auto&) { return RegOpenKeyExW(HKEY_CURRENT_USER, kTest, 0, KEY_READ, nullptr); }, 87},
      {"open with both views", [](auto&) { HKEY k; return RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ | KEY_WOW64_32KEY | KEY_WOW64_64KEY, &k); }, 87},
      {"open from a bogus handle", [&](auto&) { HKEY k; return RegOpenKeyExW(bogus, u"x", 0, KEY_READ, &k); }, 6},
      {"open from a null handle", [](auto&) { HKEY k; return RegOpenKeyExW(nullptr, u"x", 0, KEY_READ, &k); }, 6},
      {"open a path with an empty name", [](auto&) { HKEY k; return RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\\\Test", 0, KEY_READ, &k); }, 161},
      {"create without sub-key", [](auto&) { HKEY k; return RegCreateKeyExW(HKEY_CURRENT_USER, nullptr, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr); }, 87},
      {"create with reserved set", [](auto&) { HKEY k; return RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\N", 1, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr); }, 87},
      {"create a volatile key", [](auto&) { HKEY k; return RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\N", 0, nullptr, 1, KEY_WRITE, nullptr, &k, nullptr); }, 87},
      {"create from a bogus handle", [&](auto&) { HKEY k; return RegCreateKeyExW(bogus, u"N", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr); }, 6},
      {"query missing value", [](auto& t) { DWORD n = 0; return RegQueryValueExW(t.key_, u"nope", nullptr, nullptr, nullptr, &n); }, 2},
      {"query size only", [](auto& t) { DWORD n = 0; return RegQueryValueExW(t.key_, u"sz", nullptr, nullptr, nullptr, &n); }, 0},
      {"query existence only", [](auto& t) { return RegQueryValueExW(t.key_, u"sz", nullptr, nullptr, nullptr, nullptr); }, 0},
      {"query into a small buffer", [](auto& t) { BYTE b[4]; DWORD n = 4; return RegQueryValueExW(t.key_, u"qw", nullptr, nullptr, b, &n); }, 234},
      {"query data without size", [](auto& t) { BYTE b[4]; return RegQueryValueExW(t.key_, u"dw", nullptr, nullptr, b, nullptr); }, 87},
      {"query with reserved set", [](auto& t) { DWORD r = 0, n = 0; return RegQueryValueExW(t.key_, u"dw", &r, nullptr, nullptr, &n); }, 87},
      {"query through a write-only handle", [](auto& t) { HKEY k = t.Open(kTest, KEY_SET_VALUE); DWORD n = 0; auto s = RegQueryValueExW(k, u"dw", nullptr, nullptr, nullptr, &n); RegCloseKey(k); return s; }, 5},
      {"query through a bogus handle", [&](auto&) { DWORD n = 0; return RegQueryValueExW(bogus, u"dw", nullptr, nullptr, nullptr, &n); }, 6},
      {"set through a read-only handle", [](auto& t) { HKEY k = t.Open(kTest, KEY_READ); DWORD v = 1; auto s = RegSetValueExW(k, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4); RegCloseKey(k); return s; }, 5},
      {"set with no data but a size", [](auto& t) { return RegSetValueExW(t.key_, u"v", 0, REG_BINARY, nullptr, 4); }, 998},
      {"set with reserved set", [](auto& t) { DWORD v = 1; return RegSetValueExW(t.key_, u"v", 1, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4); }, 87},
      {"delete missing value", [](auto& t) { return RegDeleteValueW(t.key_, u"nope"); }, 2},
      {"delete value through a read-only handle", [](auto& t) { HKEY k = t.Open(kTest, KEY_READ); auto s = RegDeleteValueW(k, u"dw"); RegCloseKey(k); return s; }, 5},
      {"delete a key that has subkeys", [](auto&) { return RegDeleteKeyW(HKEY_CURRENT_USER, kTest); }, 5},
      {"delete a missing key", [](auto&) { return RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Nope"); }, 2},
      {"delete without sub-key", [](auto&) { return RegDeleteKeyW(HKEY_CURRENT_USER, nullptr); }, 87},
      {"delete a hive", [](auto&) { return RegDeleteKeyW(HKEY_CURRENT_USER, u""); }, 5},
      {"enumerate keys past the end", [](auto& t) { char16_t n[260]; DWORD c = 260; return RegEnumKeyExW(t.key_, 1, n, &c, nullptr, nullptr, nullptr, nullptr); }, 259},
      {"enumerate keys into a small buffer", [](auto& t) { char16_t n[5]; DWORD c = 5; return RegEnumKeyExW(t.key_, 0, n, &c, nullptr, nullptr, nullptr, nullptr); }, 234},
      {"enumerate keys through a value-only handle", [](auto& t) { HKEY k = t.Open(kTest, KEY_QUERY_VALUE); char16_t n[260]; DWORD c = 260; auto s = RegEnumKeyExW(k, 0, n, &c, nullptr, nullptr, nullptr, nullptr); RegCloseKey(k); return s; }, 5},
      {"enumerate values past the end", [](auto& t) { char16_t n[260]; DWORD c = 260; return RegEnumValueW(t.key_, 4, n, &c, nullptr, nullptr, nullptr, nullptr); }, 259},
      {"enumerate values into a small name buffer", [](auto& t) { char16_t n[2]; DWORD c = 2; return RegEnumValueW(t.key_, 0, n, &c, nullptr, nullptr, nullptr, nullptr); }, 234},
      {"enumerate values without a name size", [](auto& t) { char16_t n[260]; return RegEnumValueW(t.key_, 0, n, nullptr, nullptr, nullptr, nullptr, nullptr); }, 87},
      {"close a bogus handle", [&](auto&) { return RegCloseKey(bogus); }, 6},
      {"close a predefined key", [](auto&) { return RegCloseKey(HKEY_LOCAL_MACHINE); }, 0},
  };
  for (const auto& c : cases) {
    // Clearing the last error first means the check below can only pass if the failing call itself
    // set it.
    SetLastError(0);
    const LSTATUS status = c.run(*this);
    EXPECT_EQ(status, c.expected) << c.call;
    // The last error is compared only for failures that returned the expected code, so one wrong
    // status is not reported twice.
    if (c.expected != 0 && status == c.expected) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.expected)) << c.call;
    }
  }
}

TEST_F(RegistryApiTest, ValuesKeepTheirTypeAndBytes) {
  struct TypeCase {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // The cases cover a string stored without a terminator, an empty binary value and the empty
  // name, which is the key's default value. Each must come back with its exact type and byte
  // count, with nothing added or trimmed.
  const std::vector<TypeCase> cases = {
      {u"string", REG_SZ, SzBytes(u"C:\\Program Files (x86)\\PDF Parvantel 9")},
      {u"unterminated", REG_SZ, {'a', 0, 'b', 0}},
      {u"expand", REG_EXPAND_SZ, SzBytes(u"%ProgramData%\\x")},
      {u"multi", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {u"dword", REG_DWORD, {1, 0, 0, 0}},
      {u"qword", REG_QWORD, {0, 4, 0, 0, 0, 0, 0, 0x80}},
      {u"binary", REG_BINARY, {0, 1, 0, 0xFF}},
      {u"empty", REG_BINARY, {}},
      {u"", REG_SZ, SzBytes(u"default")},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Set(c.name, c.type, c.data), 0);
  }
  for (const auto& c : cases) {
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExW(key_, c.name, nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.data.size());
    // One spare byte keeps the buffer non-empty for the zero-length value; resize then cuts it to
    // the size the second call reports.
    std::vector<BYTE> read(size + 1, 0xCC);
    ASSERT_EQ(RegQueryValueExW(key_, c.name, nullptr, &type, read.data(), &size), 0);
    read.resize(size);
    EXPECT_EQ(read, c.data);
  }
  // A null name is the default value.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key_, nullptr, nullptr, nullptr, nullptr, &size), 0);
  EXPECT_EQ(size, SzBytes(u"default").size());
}

TEST_F(RegistryApiTest, SizeProbeAndShortBuffers) {
  // Too small: ERROR_MORE_DATA with the size needed.
  BYTE four[4] = {};
  DWORD size = sizeof four;
  // The 8-byte qw does not fit in four bytes, so the call fails and writes the 8 needed into size.
  EXPECT_EQ(RegQueryValueExW(key_, u"qw", nullptr, nullptr, four, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  // Shorter data only fills its own bytes of the buffer.
  std::int32_t number = -1;
  size = 4;
  EXPECT_EQ(RegQueryValueExW(key_, u"short", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size), 0);
  EXPECT_EQ(size, 2u);
  // number starts as 0xFFFFFFFF. The two stored bytes AA BB land in its low bytes on a
  // little-endian machine and the upper two are untouched, giving 0xFFFFBBAA.
  EXPECT_EQ(static_cast<std::uint32_t>(number), 0xFFFFBBAAu);
}

TEST_F(RegistryApiTest, NamesAreCaseInsensitiveAndKeepTheirCase) {
  HKEY mixed = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(key_, u"MiXed\\Deep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &mixed, &disposition), 0);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(mixed);
  // The same path in different case reaches the keys made above, so the disposition reports an
  // existing key.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\test\\mixed\\DEEP", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &mixed, &disposition),
            0);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  const std::vector<BYTE> one = {1, 0, 0, 0}, two = {2, 0, 0, 0};
  ASSERT_EQ(RegSetValueExW(mixed, u"Value", 0, REG_DWORD, one.data(), 4), 0);
  // Setting VALUE replaces Value: the enumeration below finds one value, still spelled Value,
  // holding the second data, 2.
  ASSERT_EQ(RegSetValueExW(mixed, u"VALUE", 0, REG_DWORD, two.data(), 4), 0);
  char16_t name[260];
  DWORD length = 260, type = 0, data = 0, size = 4;
  ASSERT_EQ(RegEnumValueW(mixed, 0, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size), 0);
  EXPECT_EQ(std::u16string(name, length), u"Value");
  EXPECT_EQ(data, 2u);
  EXPECT_EQ(RegEnumValueW(mixed, 1, name, &(length = 260), nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(mixed);
  length = 260;
  // key_ now holds Child and MiXed; in case-insensitive order MiXed is index 1, returned spelled
  // as it was created.
  ASSERT_EQ(RegEnumKeyExW(key_, 1, name, &length, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::u16string(name, length), u"MiXed");
}

TEST_F(RegistryApiTest, EnumerationOrder) {
  for (const auto* name : {u"beta", u"Alpha", u"gamma"}) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, name, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
    RegCloseKey(k);
  }
  ASSERT_EQ(Set(u"dw", REG_DWORD, {9, 0, 0, 0}), 0);  // a replaced value keeps its place
  std::vector<std::u16string> keys, values;
  char16_t name[260];
  DWORD length = 260;
  FILETIME written{};
  // Assigning 260 inside the call resets the in/out length each round, since each call overwrites
  // it with the length of the name it returned.
  for (DWORD i = 0; RegEnumKeyExW(key_, i, name, &(length = 260), nullptr, nullptr, nullptr, &written) == 0; ++i) {
    keys.emplace_back(name, length);
    EXPECT_NE(written.dwHighDateTime, 0u);
  }
  for (DWORD i = 0; RegEnumValueW(key_, i, name, &(length = 260), nullptr, nullptr, nullptr, nullptr) == 0; ++i) {
    values.emplace_back(name, length);
  }
  // Subkeys come back in case-insensitive name order, while values keep their creation order, with
  // dw still second after being replaced.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"Child", u"gamma"}));
  EXPECT_EQ(values, (std::vector<std::u16string>{u"sz", u"dw", u"qw", u"short"}));
}

TEST_F(RegistryApiTest, DeletingKeysAndValues) {
  ASSERT_EQ(RegDeleteValueW(key_, u"dw"), 0);
  EXPECT_EQ(RegQueryValueExW(key_, u"dw", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  // The open handle of a deleted key fails from then on.
  HKEY child = Open(u"Software\\Test\\Child", KEY_ALL_ACCESS);
  // CHILD names the key Child, and the handle opened just before now fails with ERROR_KEY_DELETED.
  ASSERT_EQ(RegDeleteKeyW(key_, u"CHILD"), 0);
  EXPECT_EQ(RegSetValueExW(child, u"x", 0, REG_BINARY, nullptr, 0), ERROR_KEY_DELETED);
  // A key created after the deletion never takes the deleted key's place.
  HKEY other = nullptr;
  ASSERT_EQ(RegCreateKeyExW(key_, u"Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr), 0);
  EXPECT_EQ(RegQueryValueExW(child, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(other), 0);
  EXPECT_EQ(RegDeleteKeyW(key_, u"Other"), 0);
  // Closing a deleted key's handle still succeeds once; the second close finds no handle.
  EXPECT_EQ(RegCloseKey(child), 0);
  EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
  // Now a leaf: deleting it takes its values along.
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kTest), 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kTest));
  // Recreating the path gives a fresh key, and the old value sz does not come back.
  EXPECT_EQ(WriteString(HKEY_CURRENT_USER, kTest, u"again", u"x"), 0);
  DWORD size = 0;
  HKEY again = Open(kTest, KEY_READ);
  EXPECT_EQ(RegQueryValueExW(again, u"sz", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(again);
}

// Deletes a tree as callers do: try the key, else delete the first subkey (always index 0)
// until none is left, then the key.
LSTATUS DeleteTree(HKEY root, const std::u16string& path) {
  // A leaf is deleted at once. Any failure here, such as 5 for a key with subkeys, falls through
  // to the walk below.
  if (RegDeleteKeyW(root, path.c_str()) == 0) return 0;
  HKEY key = nullptr;
  if (LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key)) return status;
  char16_t name[260];
  DWORD length = 260;
  LSTATUS status;
  // The index is 0 every time because each deletion shifts the remaining subkeys down; a rising
  // index would skip every second one. The loop ends on 259 once the key is empty.
  while ((status = RegEnumKeyExW(key, 0, name, &(length = 260), nullptr, nullptr, nullptr, nullptr)) == 0) {
    // The child path is built from root, so each recursive call opens and deletes relative to the
    // same root.
    if (LSTATUS failed = DeleteTree(root, path + u"\\" + std::u16string(name, length))) {
      RegCloseKey(key);
      return failed;
    }
  }
  RegCloseKey(key);
  // Any enumeration failure other than no more items is passed back, and the key is left in place.
  if (status != ERROR_NO_MORE_ITEMS) return status;
  return RegDeleteKeyW(root, path.c_str());
}

TEST_F(RegistryApiTest, ATreeDeletedDeepestFirst) {
  for (const auto* path : {u"Software\\Test\\A\\A1\\A11", u"Software\\Test\\A\\A2", u"Software\\Test\\B"}) {
    ASSERT_EQ(WriteString(HKEY_CURRENT_USER, path, u"v", u"x"), 0);
  }
  // Trace: deleting Test is refused because it has subkeys. Index 0 is A, whose walk deletes A11,
  // then A1, then A2, then A itself. B and Child then go as leaves, and Test is deleted last.
  EXPECT_EQ(DeleteTree(HKEY_CURRENT_USER, kTest), 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kTest));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software"));
  // The handle opened before still names the deleted key.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key_, u"sz", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
}

TEST(RegistryWithoutMachineRoot, FailsWithACodeInsteadOfCrashing) {
  pv::testing::TempMachineRoot unprovisioned;
  // key is preset to a non-null value so that the check below shows the failing open clears it.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_REGISTRY_IO_FAILED);
  // The environment variable is unset for the create call and then set back to its earlier text.
  const char* saved = std::getenv("PV_MACHINE_ROOT");
  const std::string previous = saved ? saved : "";
  unsetenv("PV_MACHINE_ROOT");
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\X", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_REGISTRY_IO_FAILED);
  setenv("PV_MACHINE_ROOT", previous.c_str(), 1);
}

}  // namespace
}  // namespace pv::platform
