/*
 * Tests RegistryWrapper's reads, writes, deletes and value enumeration on a simulated registry
 * provisioned under a machine root. Coverage spans both registry views, HKLM and HKCU, and a
 * profile without administrator rights. Paths that must log nothing are fenced with ExpectLog(0,
 * 0). Failure paths go through ExpectWarning, which clears the shared LogCounter, runs one call
 * and requires exactly one warning naming the wrapper function and ending in the given message.
 * The expected lines show which function owns each warning, so a load whose key check fails is
 * logged as KeyExists.
 */
#include "Support/src/utilities-lib/registry_wrapper.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "platform/advapi32/registry_provision.h"
#include "platform/include/advapi32.h"
#include "platform/machine/profile.h"
#include "platform/machine/provision.h"
#include "tests/support/log_counter.h"
#include "tests/support/machine_root.h"

namespace {

using WinCommon::Registry;
using pv::testing::ExpectLog;
using pv::testing::LogCounter;

// One test key under SOFTWARE, reused across both hives and views.
constexpr char16_t kKey[] = u"SOFTWARE\\Parvantel Test";
// 0x1234 is no predefined root, so warnings print it as the decimal 4660.
const HKEY kBogusRoot = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));

class RegistryWrapperTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    // Each test gets fresh folders and a fresh registry built from profile_, whose defaults allow
    // the machine-wide writes the tests make.
    pv::platform::ProvisionMachineFolders(MachineRoot(), profile_);
    pv::platform::ProvisionRegistry(MachineRoot(), profile_);
    logger_.emplace(u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs");
  }
  void TearDown() override { logger_.reset(); }

  void SetElevated(bool elevated) {
    // Saving the profile makes later registry calls see the changed rights.
    profile_.elevated = elevated;
    pv::platform::SaveProfile(MachineRoot(), profile_);
  }

  // Runs `call`, which must log exactly one warning, from `function`, ending in `message`.
  void ExpectWarning(const std::string& function, const std::string& message, const std::function<void()>& call) {
    // Resetting before and after keeps earlier lines out of the count and keeps this warning from
    // reaching the next check.
    LogCounter::Instance().Reset();
    call();
    const auto problems = LogCounter::Instance().Problems();
    ASSERT_EQ(problems.size(), 1u) << message;
    const std::string& line = problems.front();
    // The expected form is "warning: [util][registry_wrapper:<line>][<function>]: <message>", with
    // the source line number left unmatched.
    EXPECT_TRUE(line.starts_with("warning: [util][registry_wrapper:")) << line;
    EXPECT_TRUE(line.ends_with("][" + function + "]: " + message)) << line << "\nexpected: " << message;
    LogCounter::Instance().Reset();
  }

  pv::platform::MachineProfile profile_;
  std::optional<Log::Testing::ScopedTestLogger> logger_;
};

TEST_F(RegistryWrapperTest, ReadsOfWhatWasNeverWrittenAreQuietAndTouchNothing) {
  ExpectLog quiet(0, 0);
  // The same reads run on a missing key and on kKey, which exists but lacks value "v"; both rounds
  // must fail without logging.
  for (const char16_t* key : {u"SOFTWARE\\Missing", kKey}) {
    if (key == kKey) {
      // Giving kKey another value makes the second round test a missing value rather than a
      // missing key.
      ASSERT_TRUE(RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, kKey, u"other", u"x"));
    }
    int number = 17;
    std::u16string text = u"kept";
    std::string bytes = "kept";
    char buffer[4] = {'k', 'e', 'p', 't'};
    DWORD size = 4;
    EXPECT_FALSE(RegistryWrapper::LoadInt(HKEY_LOCAL_MACHINE, key, u"v", number));
    EXPECT_FALSE(RegistryWrapper::LoadIntEx(HKEY_LOCAL_MACHINE, key, u"v", number, Registry::View64));
    EXPECT_FALSE(RegistryWrapper::LoadStringW(HKEY_LOCAL_MACHINE, key, u"v", text));
    EXPECT_FALSE(RegistryWrapper::LoadStringEx(HKEY_LOCAL_MACHINE, key, u"v", text, std::nullopt));
    EXPECT_FALSE(RegistryWrapper::LoadBinaryEx(HKEY_LOCAL_MACHINE, key, u"v", buffer, size, Registry::View32));
    EXPECT_FALSE(RegistryWrapper::LoadBinaryStringEx(HKEY_LOCAL_MACHINE, key, u"v", bytes, Registry::View32));
    EXPECT_FALSE(RegistryWrapper::ValueExist(HKEY_LOCAL_MACHINE, key, u"v"));
    // Failed reads leave every output untouched, the in-out size included.
    EXPECT_EQ(number, 17);
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(bytes, "kept");
    EXPECT_EQ(std::string(buffer, 4), "kept");
    EXPECT_EQ(size, 4u);
  }
  EXPECT_FALSE(RegistryWrapper::KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing"));
  // A key that is not there counts as deleted.
  EXPECT_TRUE(RegistryWrapper::DeleteSection(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing"));
}

TEST_F(RegistryWrapperTest, StoredValuesReadBackInTheirViews) {
  ExpectLog quiet(0, 0);
  // SaveIntEx writes under HKLM in the view given, here the 64-bit one.
  ASSERT_TRUE(RegistryWrapper::SaveIntEx(kKey, u"n", 42, Registry::View64));
  ASSERT_TRUE(RegistryWrapper::SaveString(HKEY_CURRENT_USER, kKey, u"s", u"text"));
  ASSERT_TRUE(RegistryWrapper::SaveULong(kKey, u"q", 5));

  int number = 0;
  EXPECT_TRUE(RegistryWrapper::LoadIntEx(HKEY_LOCAL_MACHINE, kKey, u"n", number, Registry::View64));
  EXPECT_EQ(number, 42);
  // The 32-bit process's own view is the other one.
  EXPECT_FALSE(RegistryWrapper::LoadInt(HKEY_LOCAL_MACHINE, kKey, u"n", number));
  EXPECT_TRUE(RegistryWrapper::ValueExistEx(HKEY_LOCAL_MACHINE, kKey, u"n", Registry::View64));
  // A subkey never created is reported absent rather than as an error.
  EXPECT_FALSE(RegistryWrapper::KeyExistsEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parvantel Test\\x", Registry::View64));

  std::u16string text;
  EXPECT_TRUE(RegistryWrapper::LoadStringW(HKEY_CURRENT_USER, kKey, u"s", text));
  EXPECT_EQ(text, u"text");

  // SaveULong uses the default view: there it is, a REG_QWORD of 8 bytes.
  std::string bytes;
  // std::nullopt reads the default view, where SaveULong wrote; the 5 comes back as eight
  // little-endian bytes.
  EXPECT_TRUE(RegistryWrapper::LoadBinaryStringEx(HKEY_LOCAL_MACHINE, kKey, u"q", bytes, std::nullopt));
  EXPECT_EQ(bytes, std::string("\x05\0\0\0\0\0\0\0", 8));

  // Only "n" is in the 64-bit view of the HKLM key, because "s" went to HKCU and "q" to the
  // default view; a null pointer would signal failure.
  const auto names = RegistryWrapper::EnumerateSubvaluesEx(kKey, Registry::View64);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(*names, std::vector<std::u16string>{u"n"});
}

TEST_F(RegistryWrapperTest, BinaryValuesInTwoCalls) {
  ExpectLog quiet(0, 0);
  // Embedded zeros show the length comes from the stored size, not from a terminator.
  const std::string withZeros("a\0b\0\0c", 6);
  ASSERT_TRUE(RegistryWrapper::SaveBinaryEx(kKey, u"bin", withZeros.data(), 6, Registry::View64));
  ASSERT_TRUE(RegistryWrapper::SaveBinaryEx(kKey, u"empty", "", 0, Registry::View64));

  // A null buffer asks for the size only, so the old 99 is replaced by 6.
  DWORD size = 99;
  EXPECT_TRUE(RegistryWrapper::LoadBinaryEx(HKEY_LOCAL_MACHINE, kKey, u"bin", nullptr, size, Registry::View64));
  EXPECT_EQ(size, 6u);
  std::string buffer(6, '#');
  // With a buffer of exactly that size the bytes are copied.
  EXPECT_TRUE(RegistryWrapper::LoadBinaryEx(HKEY_LOCAL_MACHINE, kKey, u"bin", buffer.data(), size, Registry::View64));
  EXPECT_EQ(buffer, withZeros);
  EXPECT_TRUE(RegistryWrapper::LoadBinaryEx(HKEY_LOCAL_MACHINE, kKey, u"empty", nullptr, size, Registry::View64));
  EXPECT_EQ(size, 0u);

  std::string value = "old";
  // The string form resizes its target to the stored length, six bytes here and zero for "empty".
  EXPECT_TRUE(RegistryWrapper::LoadBinaryStringEx(HKEY_LOCAL_MACHINE, kKey, u"bin", value, Registry::View64));
  EXPECT_EQ(value, withZeros);
  EXPECT_TRUE(RegistryWrapper::LoadBinaryStringEx(HKEY_LOCAL_MACHINE, kKey, u"empty", value, Registry::View64));
  EXPECT_EQ(value, "");
  // Not in the 32-bit view.
  EXPECT_FALSE(RegistryWrapper::LoadBinaryStringEx(HKEY_LOCAL_MACHINE, kKey, u"bin", value, Registry::View32));
}

TEST_F(RegistryWrapperTest, EachFailureIsOneWarningLine) {
  // System message texts end in "\r\n", and most warnings keep it.
  const std::string notFound = "The system cannot find the file specified.\r\n";
  const std::u16string key = kKey;
  const std::uint64_t eight = 8;
  // An 8-byte binary value that neither the 4-byte integer read nor the 16-byte buffer read below
  // accepts.
  ASSERT_TRUE(RegistryWrapper::SaveBinaryEx(kKey, u"eight", reinterpret_cast<const char*>(&eight), 8, std::nullopt));

  // LoadInt reads into 4 bytes, too few for 8, so the registry reports more data and LoadInt logs
  // that text.
  ExpectWarning("LoadInt", "Failed to read HKLM\\SOFTWARE\\Parvantel Test\\eight : More data is available.\r\n", [] {
    int number = 0;
    EXPECT_FALSE(RegistryWrapper::LoadInt(HKEY_LOCAL_MACHINE, kKey, u"eight", number));
  });
  // A larger buffer fails as well: LoadBinaryEx wants the stored size exactly and logs "size
  // mismatch" with no system text.
  ExpectWarning("LoadBinaryEx", "Failed to read HKLM\\SOFTWARE\\Parvantel Test\\eight : size mismatch", [] {
    char larger[16];
    DWORD size = sizeof larger;
    EXPECT_FALSE(RegistryWrapper::LoadBinaryEx(HKEY_LOCAL_MACHINE, kKey, u"eight", larger, size, std::nullopt));
  });
  // A root that is no predefined key is written as its number; the existence test fails
  // and a load adds no line of its own.
  ExpectWarning("KeyExists", "Failed to check 4660\\Sub : The handle is invalid.\r\n", [] {
    std::u16string text;
    EXPECT_FALSE(RegistryWrapper::LoadStringW(kBogusRoot, u"Sub", u"v", text));
  });
  // HKEY_USERS gets no short name here and is printed as the unsigned 64-bit value of its
  // sign-extended handle 0x80000003; deleting a value that is not there fails, unlike
  // DeleteSection on a missing key.
  ExpectWarning("DeleteKey", "Failed to delete 18446744071562067971\\Missing\\v : " + notFound,
                [] { EXPECT_FALSE(RegistryWrapper::DeleteKey(HKEY_USERS, u"Missing", u"v")); });
  ExpectWarning("DeleteKey", "Failed to delete HKCU\\SOFTWARE\\Parvantel Test\\v : " + notFound,
                [] { EXPECT_FALSE(RegistryWrapper::DeleteKey(HKEY_CURRENT_USER, kKey, u"v")); });
  // A missing key makes the enumeration return nullptr along with its warning.
  ExpectWarning("EnumerateSubvaluesEx", "Failed to enumerate HKLM\\SOFTWARE\\Missing : " + notFound,
                [] { EXPECT_EQ(RegistryWrapper::EnumerateSubvaluesEx(u"SOFTWARE\\Missing", std::nullopt), nullptr); });
}

TEST_F(RegistryWrapperTest, MachineWritesWithoutAdministratorRights) {
  // Created while still elevated, since HKLM writes fail once rights are dropped.
  ASSERT_TRUE(RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Leaf", u"v", u"x"));
  SetElevated(false);
  const std::string denied = "Access is denied.\r\n";
  // Each HKLM writer logs the refusal under its own name; SaveString's warning says "save" instead
  // of "write".
  ExpectWarning("SaveIntEx", "Failed to write HKLM\\SOFTWARE\\Parvantel Test\\v : " + denied,
                [] { EXPECT_FALSE(RegistryWrapper::SaveIntEx(kKey, u"v", 1, Registry::View64)); });
  ExpectWarning("SaveULong", "Failed to write HKLM\\SOFTWARE\\Parvantel Test\\v : " + denied,
                [] { EXPECT_FALSE(RegistryWrapper::SaveULong(kKey, u"v", 1)); });
  // Its own call to the registry: the English text, trimmed.
  ExpectWarning("SaveBinaryEx", "Failed to write HKLM\\SOFTWARE\\Parvantel Test\\v : Access is denied.",
                [] { EXPECT_FALSE(RegistryWrapper::SaveBinaryEx(kKey, u"v", "x", 1, std::nullopt)); });
  ExpectWarning("SaveString", "Failed to save HKLM\\SOFTWARE\\Parvantel Test\\v : " + denied,
                [] { EXPECT_FALSE(RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, kKey, u"v", u"x")); });
  // DeleteSection on the HKLM key fails without rights, with the message shown.
  ExpectWarning("DeleteSection", "Failed to delete HKLM\\SOFTWARE\\Leaf : No more data is available.\r\n",
                [] { EXPECT_FALSE(RegistryWrapper::DeleteSection(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Leaf")); });
  // Reading stays allowed, and the user's own hive writable.
  ExpectLog quiet(0, 0);
  std::u16string text;
  EXPECT_TRUE(RegistryWrapper::LoadStringW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Leaf", u"v", text));
  EXPECT_TRUE(RegistryWrapper::SaveString(HKEY_CURRENT_USER, kKey, u"v", u"x"));
}

TEST_F(RegistryWrapperTest, DeleteSectionAndDeleteKey) {
  ExpectLog quiet(0, 0);
  // Creates nested subkeys a\b so DeleteSection has a whole tree to remove.
  ASSERT_TRUE(RegistryWrapper::SaveString(HKEY_CURRENT_USER, u"Software\\P\\a\\b", u"v", u"x"));
  ASSERT_TRUE(RegistryWrapper::SaveString(HKEY_CURRENT_USER, u"Software\\P", u"keep", u"x"));
  ASSERT_TRUE(RegistryWrapper::SaveString(HKEY_CURRENT_USER, u"Software\\P", u"drop", u"x"));
  // DeleteKey removes one value and leaves its sibling and the key in place.
  EXPECT_TRUE(RegistryWrapper::DeleteKey(HKEY_CURRENT_USER, u"Software\\P", u"drop"));
  EXPECT_FALSE(RegistryWrapper::ValueExist(HKEY_CURRENT_USER, u"Software\\P", u"drop"));
  EXPECT_TRUE(RegistryWrapper::ValueExist(HKEY_CURRENT_USER, u"Software\\P", u"keep"));
  EXPECT_TRUE(RegistryWrapper::DeleteSection(HKEY_CURRENT_USER, u"Software\\P"));
  EXPECT_FALSE(RegistryWrapper::KeyExists(HKEY_CURRENT_USER, u"Software\\P"));
}

}  // namespace
