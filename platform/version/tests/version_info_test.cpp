/*
 * Reads version resources through the version API the way a setup program does. ProductVersion
 * asks GetFileVersionInfoSizeW for the size and reads the block into locked global memory. It then
 * queries the fixed part with VerQueryValueW and formats the product and file versions as text, or
 * the last error as "error N". The tests cover a probe executable built with different product and
 * file versions, three files without usable version data, and blocks from BuildVersionBlock that
 * are corrupted, queried for an absent string, or read into a buffer too small for them.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/version.h"
#include "platform/machine/paths.h"
#include "platform/machine/provision.h"
#include "platform/version/version_block.h"
#include "tests/support/machine_root.h"

namespace {

class VersionInfo : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override { pv::platform::ProvisionMachineFolders(MachineRoot()); }

  static std::u16string ProbePath(const char* name) {
    return pv::platform::ToWindowsPath(std::filesystem::path(PV_RESOURCE_PROBE_DIR) / name);
  }
};

// The product version of a file read as the setup program reads it.
std::string ProductVersion(const std::u16string& path) {
  // handle starts at 1 so that the check below sees the size call set it to 0.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return "error " + std::to_string(GetLastError());
  EXPECT_EQ(handle, 0u);
  // The block goes into moveable global memory, and GlobalLock gives the address to fill; both are
  // released before returning.
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  void* block = GlobalLock(memory);
  EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), handle, size, block));
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  std::string text = "no fixed info";
  if (VerQueryValueW(block, u"\\", reinterpret_cast<void**>(&info), &length)) {
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    // Each DWORD holds two 16-bit parts, high part first: a product version of 9.1.59.3267 is MS
    // 0x00090001 and LS 0x003B0CC3.
    text = std::to_string(HIWORD(info->dwProductVersionMS)) + "." + std::to_string(LOWORD(info->dwProductVersionMS)) +
           "." + std::to_string(HIWORD(info->dwProductVersionLS)) + "." +
           std::to_string(LOWORD(info->dwProductVersionLS)) + " file " + std::to_string(HIWORD(info->dwFileVersionMS)) +
           "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." + std::to_string(HIWORD(info->dwFileVersionLS)) +
           "." + std::to_string(LOWORD(info->dwFileVersionLS));
  }
  GlobalUnlock(memory);
  GlobalFree(memory);
  return text;
}

TEST_F(VersionInfo, TheBuildGivesTheProductVersionApartFromTheFileVersion) {
  EXPECT_EQ(ProductVersion(ProbePath("resource-probe-unsigned.exe")), "9.1.59.3267 file 9.1.0.7");
}

TEST_F(VersionInfo, FilesWithoutAVersionFailWithTheirCodes) {
  std::filesystem::create_directories(MachineRoot() / "c/Temp");
  // The literal is split after \x7F because E and F are hex digits and would otherwise be read
  // into the escape.
  std::ofstream(MachineRoot() / "c/Temp/plain.exe") << "\x7F" "ELF not much";
  std::filesystem::copy_file(std::filesystem::path(PV_RESOURCE_PROBE_DIR) / "resource-probe-unsigned.exe",
                             MachineRoot() / "c/Temp/updated.exe");
  // Removing the version resource from a copy leaves resources but no version.
  const HANDLE update = BeginUpdateResourceW(u"C:\\Temp\\updated.exe", FALSE);
  ASSERT_TRUE(UpdateResourceW(update, RT_VERSION, MAKEINTRESOURCEW(1), 0, nullptr, 0));
  ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

  // Three files give three different codes: one that does not exist, one that is not an executable
  // with resources, and one whose resources hold no version.
  EXPECT_EQ(ProductVersion(u"C:\\Temp\\missing.exe"), "error 2");
  EXPECT_EQ(ProductVersion(u"C:\\Temp\\plain.exe"), "error 1812");
  EXPECT_EQ(ProductVersion(u"C:\\Temp\\updated.exe"), "error 1813");
}

TEST_F(VersionInfo, MalformedBlocksAndQueriesAreRefused) {
  auto block = pv::platform::BuildVersionBlock({1, 2, 3, 4}, {5, 6, 7, 8});
  void* info = nullptr;
  UINT length = 0;
  EXPECT_TRUE(VerQueryValueW(block.data(), u"\\", &info, &length));
  // The built block holds only the fixed part, so a query into a string table fails.
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\ProductVersion", &info, &length));
  EXPECT_FALSE(VerQueryValueW(nullptr, u"\\", &info, &length));
  // One byte at a time is flipped: at the start, at offset 8, and 52 bytes before the end. Each
  // copy with a single flipped byte must be refused.
  for (std::size_t at : {std::size_t{0}, std::size_t{8}, block.size() - 52}) {
    // A fresh copy for each offset keeps the flips from adding up.
    auto corrupt = block;
    corrupt[at] ^= 0x55;
    EXPECT_FALSE(VerQueryValueW(corrupt.data(), u"\\", &info, &length)) << at;
  }
  // A buffer too small for the block is refused rather than filled with a cut-off block.
  std::vector<std::uint8_t> small(10);
  // Ten bytes cannot hold the block, so the call fails with ERROR_INSUFFICIENT_BUFFER.
  EXPECT_FALSE(GetFileVersionInfoW(ProbePath("resource-probe-unsigned.exe").c_str(), 0, 10, small.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
