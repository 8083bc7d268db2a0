/*
 * Tests signing and verification using the build's probe executables. The signed probe verifies
 * with the expected subject and still reads its resources, and flipping any single byte makes it
 * fail. Unsigned, untrusted and missing files are refused, re-signing replaces the old signature,
 * and a resource update drops it. The OwnSignature fixture provisions the folders and trust store,
 * and it writes test copies under C:\Temp, which it checks against the machine root's trust store.
 */
#include "platform/signature/appended_signature.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/kernel32/executable_layout.h"
#include "platform/kernel32/tests/probe_runner.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/provision.h"
#include "platform/signature/trust_store.h"
#include "tests/support/machine_root.h"

namespace pv::platform {
namespace {

using testing::ProbeFile;

// The maker's publisher name, entry 2 of the trusted publishers.
constexpr std::u16string_view kPublisher = u"C=DE, S=Helmsrode, L=Helmsrode, O=Tarnwick GmbH, CN=Tarnwick GmbH";

// A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

SigningKey PkiKey(const std::string& name) {
  const std::filesystem::path pki = PV_TEST_PKI_DIR;
  return {pki / (name + ".pem"), pki / (name + ".key")};
}

class OwnSignature : public testing::MachineRootTest {
 protected:
  void SetUp() override {
    ProvisionMachineFolders(MachineRoot());
    ProvisionTrustStore(MachineRoot(), {});
    std::filesystem::create_directories(Dir());
  }
  std::filesystem::path Dir() const { return MachineRoot() / "c/Temp"; }
  // Writes bytes to C:\Temp\<name> and checks them.
  SignatureCheck Check(const char* name, const std::vector<std::uint8_t>& bytes) const {
    WriteFile(Dir() / name, bytes);
    return VerifyExecutableSignature(Dir() / name);
  }
};

TEST_F(OwnSignature, TheBuildSignedExecutableVerifiesAndStillReadsItsResources) {
  const SignatureCheck check = VerifyExecutableSignature(ProbeFile("resource-probe.exe"));
  EXPECT_EQ(check.result, S_OK);
  EXPECT_EQ(check.signer_subject, kPublisher);
  // The probe prints a resource's byte count and text: 17 is the length of <html>main</html>.
  EXPECT_EQ(testing::RunProbe(ProbeFile("resource-probe.exe"), {"UI-DATA", "UI/MAIN.HTM"}), "17 <html>main</html>\n");
}

TEST_F(OwnSignature, AnyChangedByteIsRefused) {
  const auto original = ReadFile(ProbeFile("resource-probe.exe"));
  const auto layout = SplitExecutable(original);
  ASSERT_TRUE(layout && layout->archive && layout->signature);
  // Offsets of the archive and signature blocks within the file, taken from the pointers
  // SplitExecutable returns into original.
  const std::size_t archive_at = layout->archive->data() - original.data();
  const std::size_t signature_at = layout->signature->data() - original.data();
  const std::size_t positions[] = {
      100,                                          // the program
      archive_at + layout->archive->size() / 2,     // a resource
      signature_at - 1,                                // the archive trailer
      signature_at + layout->signature->size() - 1,    // the signature value
  };
  for (const std::size_t at : positions) {
    // Each flip is made on a fresh copy, so exactly one byte differs; the offset is printed on
    // failure.
    auto tampered = original;
    tampered[at] ^= 0x01;
    EXPECT_EQ(Check("tampered.exe", tampered).result, TRUST_E_BAD_DIGEST) << at;
  }
  // Inside the carried certificate the fault shows as a broken chain instead.
  auto certificate_changed = original;
  certificate_changed[signature_at + layout->signature->size() / 2] ^= 0x01;
  // The middle of the signature block may fall inside the certificate or elsewhere, so the test
  // only requires a refusal.
  EXPECT_NE(Check("certificate.exe", certificate_changed).result, S_OK);
  // A signature trailer that claims more than the file holds, or a file cut short.
  auto corrupt = original;
  corrupt[corrupt.size() - 2] = 0x7F;
  EXPECT_EQ(Check("corrupt.exe", corrupt).result, TRUST_E_BAD_DIGEST);
  const std::vector<std::uint8_t> cut(original.begin(), original.end() - 1);
  // With the last byte gone, no signature trailer is found at the end, so the file counts as
  // unsigned.
  EXPECT_EQ(Check("cut.exe", cut).result, TRUST_E_NOSIGNATURE);
}

TEST_F(OwnSignature, UntrustedAndMissingSignaturesAreRefused) {
  const auto unsigned_file = ReadFile(ProbeFile("resource-probe-unsigned.exe"));
  EXPECT_EQ(Check("unsigned.exe", unsigned_file).result, TRUST_E_NOSIGNATURE);

  // Same subject as the maker's publisher, but issued by a CA nobody trusts.
  const SignatureCheck untrusted = Check("untrusted.exe", SignExecutable(unsigned_file, PkiKey("untrusted-publisher")));
  EXPECT_EQ(untrusted.result, CERT_E_UNTRUSTEDROOT);
  // The same code in its signed decimal form, as a caller comparing plain numbers sees it.
  EXPECT_EQ(untrusted.result, -2146762487);
  EXPECT_TRUE(untrusted.signer_subject.empty());

  EXPECT_EQ(VerifyExecutableSignature(Dir() / "missing.exe").result, CRYPT_E_FILE_ERROR);
  // A machine whose trust store lacks the test CA trusts nothing of ours.
  EXPECT_EQ(VerifyExecutableSignature(ProbeFile("resource-probe.exe"), MachineRoot() / "nothing").result,
            CERT_E_UNTRUSTEDROOT);
}

TEST_F(OwnSignature, ResigningReplacesTheSignature) {
  const auto unsigned_file = ReadFile(ProbeFile("resource-probe-unsigned.exe"));
  const auto once = SignExecutable(unsigned_file, PkiKey("untrusted-publisher"));
  // The file signed first by the untrusted key is signed again by the trusted one; it verifies,
  // and its signed bytes are the unsigned file's size, so the first signature is gone.
  const auto twice = SignExecutable(once, PkiKey("test-publisher"));
  const auto layout = SplitExecutable(twice);
  ASSERT_TRUE(layout && layout->signature);
  EXPECT_EQ(layout->signed_bytes.size(), unsigned_file.size());
  EXPECT_EQ(Check("resigned.exe", twice).result, S_OK);
  // A certificate paired with another certificate's key cannot sign.
  EXPECT_THROW(SignExecutable(unsigned_file, {PkiKey("test-publisher").certificate, PkiKey("untrusted-publisher").private_key}),
               std::runtime_error);
}

TEST_F(OwnSignature, ACopyWithUpdatedResourcesIsUnsigned) {
  std::filesystem::copy_file(ProbeFile("resource-probe.exe"), Dir() / "copy.exe");
  const HANDLE discarded = BeginUpdateResourceW(u"C:\\Temp\\copy.exe", FALSE);
  ASSERT_NE(discarded, nullptr);
  // Discarding the update leaves the file untouched, so the signature still holds.
  ASSERT_TRUE(EndUpdateResourceW(discarded, TRUE));
  EXPECT_EQ(VerifyExecutableSignature(Dir() / "copy.exe").result, S_OK);

  const HANDLE update = BeginUpdateResourceW(u"C:\\Temp\\copy.exe", FALSE);
  char settings[] = "{}";
  // Language 0 with a numeric name; the probe asks for the type in capitals and for the name as
  // "#10005", the Win32 string form of a numeric id.
  ASSERT_TRUE(UpdateResourceA(update, "settings", MAKEINTRESOURCEA(10005), 0, settings, 2));
  ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
  // Committing any resource change drops the signature, while older resources such as UI-DATA stay
  // readable.
  EXPECT_EQ(VerifyExecutableSignature(Dir() / "copy.exe").result, TRUST_E_NOSIGNATURE);
  EXPECT_EQ(testing::RunProbe(Dir() / "copy.exe", {"SETTINGS", "#10005", "UI-DATA", "UI/MAIN.HTM"}),
            "2 {}\n17 <html>main</html>\n");
}

TEST(TrustStore, ProvisioningInstallsTheTestRootCa) {
  testing::TempMachineRoot root;
  ProvisionTrustStore(root.Path(), {});
  EXPECT_EQ(ReadFile(TrustStoreFolder(root.Path()) / "test-root-ca.pem"), ReadFile(TestRootCaCertificate()));
  // Without a machine root there is nothing to check against.
  std::filesystem::remove_all(root.Path());
  EXPECT_THROW(VerifyExecutableSignature(ProbeFile("resource-probe.exe")), MachineRootError);
}

}  // namespace
}  // namespace pv::platform
