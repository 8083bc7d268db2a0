/*
 * Tests WinVerifyTrust verdicts through CheckTrust on files placed under a provisioned machine
 * root. The cases cover packages and the program's own executables in signed, unsigned, changed,
 * cut and untrusted forms, unreadable paths, the trust store's contents, the machine clock, a
 * missing package tool and concurrent calls. Each check compares the result code together with the
 * signer name that the state holds.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/kernel32/tests/probe_runner.h"
#include "platform/machine/clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/provision.h"
#include "platform/signature/appended_signature.h"
#include "platform/signature/trust_store.h"
#include "platform/wintrust/tests/trust_check.h"
#include "tests/support/machine_root.h"

namespace pv::platform {
namespace {

using testing::CheckTrust;
using testing::kPublisher;
using testing::ProbeFile;
using testing::ProbePackage;
using testing::ReadFileBytes;
using testing::TrustOutcome;
using testing::WriteFileBytes;

class TrustCheck : public testing::MachineRootTest {
 protected:
  void SetUp() override {
    ProvisionMachineFolders(MachineRoot());
    ProvisionTrustStore(MachineRoot(), {});
    std::filesystem::create_directories(Temp());
  }
  std::filesystem::path Temp() const { return MachineRoot() / "c/Temp"; }
  // Puts the bytes at C:\Temp\<name> and returns that Windows path.
  std::u16string Put(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    WriteFileBytes(Temp() / name, bytes);
    // The name is widened one char at a time, so it must be plain ASCII.
    return u"C:\\Temp\\" + std::u16string(name.begin(), name.end());
  }
  std::u16string PutCopy(const std::string& name, const std::filesystem::path& source) const {
    return Put(name, ReadFileBytes(source));
  }
};

TEST_F(TrustCheck, PackagesByTheirSignature) {
  const auto signed_package = ReadFileBytes(ProbePackage("signed"));
  // The cut case keeps 4096 bytes, so the probe must be longer for that case to really cut it.
  ASSERT_GT(signed_package.size(), 4096u);
  std::vector<std::uint8_t> compound_garbage(signed_package.begin(), signed_package.begin() + 8);
  // The signed package's first 8 bytes, padded with a filler byte to 4096, give a file that starts
  // like a compound file but holds no usable structure.
  compound_garbage.resize(4096, 0x5A);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    TrustOutcome expected;
  } const cases[] = {
      {"signed.msi", signed_package, {S_OK, std::u16string(kPublisher)}},
      {"unsigned.msi", ReadFileBytes(ProbePackage("unsigned")), {TRUST_E_NOSIGNATURE, u""}},
      // The state still names who signed a refused package; callers only read it after
      // success.
      {"tampered.msi", ReadFileBytes(ProbePackage("tampered")), {TRUST_E_BAD_DIGEST, std::u16string(kPublisher)}},
      {"untrusted.msi", ReadFileBytes(ProbePackage("untrusted")), {CERT_E_UNTRUSTEDROOT, std::u16string(kPublisher)}},
      {"cut.msi", {signed_package.begin(), signed_package.begin() + 4096}, {TRUST_E_SUBJECT_FORM_UNKNOWN, u""}},
      {"garbage.msi", compound_garbage, {TRUST_E_SUBJECT_FORM_UNKNOWN, u""}},
      {"text.msi", {'h', 'e', 'l', 'l', 'o', '\n'}, {TRUST_E_SUBJECT_FORM_UNKNOWN, u""}},
      {"empty.msi", {}, {TRUST_E_SUBJECT_FORM_UNKNOWN, u""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckTrust(Put(c.name, c.bytes)), c.expected) << c.name;
  }
  // Pins the constant to the signed number the header must give it, so the value itself is checked
  // and not only its name.
  EXPECT_EQ(CERT_E_UNTRUSTEDROOT, -2146762487);
}

// The refusals WinVerifyTrust documents for a file it could read.
bool IsDocumentedRefusal(LONG result) {
  // CERT_E_EXPIRED, TRUST_E_CERT_SIGNATURE and CERT_E_CHAINING are accepted as well, since they
  // are among the chain codes the signer check can report.
  for (const HRESULT code : {TRUST_E_NOSIGNATURE, TRUST_E_BAD_DIGEST, TRUST_E_SUBJECT_FORM_UNKNOWN, CERT_E_UNTRUSTEDROOT,
                             CERT_E_EXPIRED, TRUST_E_CERT_SIGNATURE, CERT_E_WRONG_USAGE, CERT_E_CHAINING}) {
    if (result == code) return true;
  }
  return false;
}

TEST_F(TrustCheck, AnyChangedByteOrCutPackageGivesADocumentedAnswer) {
  const auto original = ReadFileBytes(ProbePackage("signed"));
  // The first 512 bytes are never changed. A stride of 509, which is not a multiple of 512, moves
  // the changed byte within its sector on each step: 512 is offset 0 of its sector, 1021 is offset
  // 509, and 1530 is offset 506.
  for (std::size_t at = 512; at < original.size(); at += 509) {
    auto changed = original;
    // XOR with 0x20 flips a single bit of that byte.
    changed[at] ^= 0x20;
    // A byte of unused space in the container may change nothing the signature covers
    // (the tampered variant shows a covered one refused); anything else is refused.
    const LONG result = CheckTrust(Put("changed.msi", changed)).result;
    EXPECT_TRUE(result == S_OK || IsDocumentedRefusal(result)) << at << ": " << result;
  }
  // Every whole sector counts; only the unused tail of the last one may go unnoticed.
  ASSERT_EQ(original.size() % 512, 0u);
  // Sizes run 0, 512, 1024 and on up to one sector short of the whole file; here S_OK is not
  // accepted.
  for (std::size_t size = 0; size < original.size(); size += 512) {
    const LONG result = CheckTrust(Put("cut.msi", {original.begin(), original.begin() + size})).result;
    EXPECT_TRUE(IsDocumentedRefusal(result)) << size << ": " << result;
  }
}

TEST_F(TrustCheck, OurExecutablesByTheirAppendedSignature) {
  const auto signed_probe = ReadFileBytes(ProbeFile("resource-probe.exe"));
  const auto unsigned_probe = ReadFileBytes(ProbeFile("resource-probe-unsigned.exe"));
  const std::filesystem::path pki = PV_TEST_PKI_DIR;
  auto tampered = signed_probe;
  // One flipped bit at offset 100 must give a bad digest, with the signer still named from the
  // intact signature.
  tampered[100] ^= 0x01;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    TrustOutcome expected;
  } const cases[] = {
      {"setup.exe", signed_probe, {S_OK, std::u16string(kPublisher)}},
      {"unsigned.exe", unsigned_probe, {TRUST_E_NOSIGNATURE, u""}},
      {"tampered.exe", tampered, {TRUST_E_BAD_DIGEST, std::u16string(kPublisher)}},
      {"untrusted.exe",
       SignExecutable(unsigned_probe, {pki / "untrusted-publisher.pem", pki / "untrusted-publisher.key"}),
       {CERT_E_UNTRUSTEDROOT, std::u16string(kPublisher)}},
      // The end of a signed program alone: its trailer promises more than the file holds.
      {"cut.exe", {signed_probe.end() - 300, signed_probe.end()}, {TRUST_E_BAD_DIGEST, u""}},
  };
  // Each case overwrites its own file name under C:\Temp and is judged on both the code and the
  // signer name.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckTrust(Put(c.name, c.bytes)), c.expected) << c.name;
  }
  // The running program names itself by its Linux path, on drive Z:.
  EXPECT_EQ(CheckTrust(ToWindowsPath(ProbeFile("resource-probe.exe"))), (TrustOutcome{S_OK, std::u16string(kPublisher)}));
}

TEST_F(TrustCheck, FilesThatCannotBeReadGiveAFileError) {
  PutCopy("Signed.msi", ProbePackage("signed"));
  EXPECT_EQ(CheckTrust(u"c:\\TEMP\\signed.MSI").result, S_OK);  // names match as on Windows
  // A missing file, a folder, a missing folder, an unknown drive, a UNC path and an empty path
  // must all give CRYPT_E_FILE_ERROR.
  for (const std::u16string path : {u"C:\\Temp\\missing.msi", u"C:\\Temp", u"C:\\Nowhere\\setup.msi",
                                    u"Q:\\setup.msi", u"\\\\server\\share\\setup.msi", u""}) {
    SetLastError(0);
    EXPECT_EQ(CheckTrust(path).result, CRYPT_E_FILE_ERROR);
  }
}

TEST_F(TrustCheck, OnlyTheMachinesTrustStoreDecides) {
  const std::u16string package = PutCopy("signed.msi", ProbePackage("signed"));
  const std::u16string program = PutCopy("setup.exe", ProbeFile("resource-probe.exe"));
  // Trusting the untrusted CA as well changes nothing for the test publisher's files.
  std::filesystem::copy_file(std::filesystem::path(PV_TEST_PKI_DIR) / "untrusted-root-ca.pem",
                             TrustStoreFolder(MachineRoot()) / "other.pem");
  EXPECT_EQ(CheckTrust(package).result, S_OK);
  // With the other CA now trusted as well, the untrusted variant passes too, which shows that
  // every file in the store folder is read as a root.
  EXPECT_EQ(CheckTrust(PutCopy("untrusted.msi", ProbePackage("untrusted"))).result, S_OK);

  // With the store folder gone, no root is trusted: packages and executables alike are refused as
  // untrusted, and the signer is still named.
  std::filesystem::remove_all(TrustStoreFolder(MachineRoot()));
  EXPECT_EQ(CheckTrust(package), (TrustOutcome{CERT_E_UNTRUSTEDROOT, std::u16string(kPublisher)}));
  EXPECT_EQ(CheckTrust(program).result, CERT_E_UNTRUSTEDROOT);
}

TEST_F(TrustCheck, SignaturesAreCheckedAtTheMachinesTime) {
  const std::u16string package = PutCopy("signed.msi", ProbePackage("signed"));
  const std::u16string program = PutCopy("setup.exe", ProbeFile("resource-probe.exe"));
  // The machine's clock cannot be turned back, so the later machine lives in a child.
  EXPECT_EXIT(
      {
        clock::UseVirtualClock(true);
        clock::Advance(std::chrono::hours(24 * 365 * 11));  // the test publisher's certificate lasts ten years
        const bool expired = CheckTrust(package).result == CERT_E_EXPIRED && CheckTrust(program).result == CERT_E_EXPIRED;
        std::exit(expired ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // In the parent the real clock still holds, so the same package passes.
  EXPECT_EQ(CheckTrust(package).result, S_OK);
}

TEST_F(TrustCheck, WithoutThePackageToolPackagesAreRefusedLoudly) {
  const std::u16string package = PutCopy("signed.msi", ProbePackage("signed"));
  const std::u16string program = PutCopy("setup.exe", ProbeFile("resource-probe.exe"));
  // PATH is saved (an unset PATH is saved as empty) and put back straight after the check, before
  // any assertion runs.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // PATH names only a folder under the machine root that the test never creates, so no
  // osslsigncode can be found there.
  setenv("PATH", (MachineRoot() / "no-tools").c_str(), 1);
  ::testing::internal::CaptureStderr();
  const LONG result = CheckTrust(package).result;
  const std::string said = ::testing::internal::GetCapturedStderr();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(result, TRUST_E_PROVIDER_UNKNOWN);
  // The warning on stderr must name the missing tool.
  EXPECT_NE(said.find("osslsigncode"), std::string::npos) << said;
  EXPECT_EQ(CheckTrust(program).result, S_OK);  // our own executables need no tool
}

TEST_F(TrustCheck, WithoutAMachineRootNothingIsTrusted) {
  const std::u16string outside = ToWindowsPath(ProbePackage("signed"));
  // Once the root is gone, a drive-Z path to a file that still exists and a C: path both give
  // CRYPT_E_FILE_ERROR.
  std::filesystem::remove_all(MachineRoot());
  EXPECT_EQ(CheckTrust(outside).result, CRYPT_E_FILE_ERROR);
  EXPECT_EQ(CheckTrust(u"C:\\Temp\\signed.msi").result, CRYPT_E_FILE_ERROR);
}

TEST_F(TrustCheck, ChecksOnSeveralThreadsKeepTheirOwnState) {
  const std::u16string package = PutCopy("signed.msi", ProbePackage("signed"));
  const std::u16string unsigned_package = PutCopy("unsigned.msi", ProbePackage("unsigned"));
  const std::u16string program = PutCopy("setup.exe", ProbeFile("resource-probe.exe"));
  std::vector<TrustOutcome> outcomes(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    // Six threads, two per file: i % 3 picks the signed package, the unsigned package or the
    // program.
    const std::u16string& path = i % 3 == 0 ? package : i % 3 == 1 ? unsigned_package : program;
    // Each thread writes only its own slot, and path refers to a string that outlives the joins
    // below, so the threads share no written data.
    threads.emplace_back([&outcomes, &path, i] { outcomes[i] = CheckTrust(path); });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    // Slots 1 and 4 hold the unsigned package; every other slot expects success with the publisher
    // named.
    const TrustOutcome expected =
        i % 3 == 1 ? TrustOutcome{TRUST_E_NOSIGNATURE, u""} : TrustOutcome{S_OK, std::u16string(kPublisher)};
    EXPECT_EQ(outcomes[i], expected) << i;
  }
}

}  // namespace
}  // namespace pv::platform
