/*
 * Tests the shell link object created through COM: a link built through IShellLinkW is saved
 * through IPersistFile, then replaced, then read back by a fresh object. Further checks cover a
 * link with no target, a target that is not installed, a save into a missing folder, and loads of
 * missing or malformed link files. Tests create objects with NewLink and release them by hand
 * before TearDown uninitializes COM.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/include/shell32.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace pv::testing {
namespace {

constexpr const char16_t* kTarget = u"C:\\Program Files (x86)\\PDF Parvantel 9\\parvantel.exe";
constexpr const char16_t* kLink = u"C:\\Users\\Public\\Desktop\\PDF Parvantel 9.lnk";

class ShellLinkTest : public MachineRootTest {
 protected:
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot());
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  }
  void TearDown() override { CoUninitialize(); }

  // A two-byte file is enough for the target to exist, so SetPath answers S_OK and GetPath can
  // report the target's file name.
  void InstallTarget() {
    const auto folder = MachineRoot() / "c" / "Program Files (x86)" / "PDF Parvantel 9";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "parvantel.exe") << "MZ";
  }

  // Creates a link object and its IPersistFile interface; both references belong to the caller,
  // which must Release each, and a fatal assertion here ends only this helper.
  static void NewLink(IShellLinkW** link, IPersistFile** file) {
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(link)),
              S_OK);
    ASSERT_EQ((*link)->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file)), S_OK);
  }
};

TEST_F(ShellLinkTest, ALinkSavedIsReadBackThroughTheInterfaces) {
  InstallTarget();
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  NewLink(&link, &file);
  // The program's own order: no arguments, the target, an empty description, then save.
  EXPECT_EQ(link->SetArguments(nullptr), S_OK);
  EXPECT_EQ(link->SetPath(kTarget), S_OK);
  EXPECT_EQ(link->SetDescription(u""), S_OK);
  // TRUE makes the saved file the object's current file.
  EXPECT_EQ(file->Save(kLink, TRUE), S_OK);
  file->Release();
  link->Release();
  EXPECT_TRUE(std::filesystem::is_regular_file(MachineRoot() / "c/Users/Public/Desktop/PDF Parvantel 9.lnk"));

  // A second link with arguments and a description replaces the first.
  NewLink(&link, &file);
  // Return values are not checked while the replacement is built; the read-back below checks what
  // was stored.
  link->SetPath(kTarget);
  link->SetArguments(u"/tray \"C:\\a b.pdf\"");
  link->SetDescription(u"Öffnet PDF-Dateien");
  // Saving to the same path replaces the first link.
  EXPECT_EQ(file->Save(kLink, FALSE), S_OK);
  file->Release();
  link->Release();

  NewLink(&link, &file);
  // A fresh object loaded from disk shows that the values were saved, not just kept in memory.
  EXPECT_EQ(file->Load(kLink, STGM_READ), S_OK);
  WCHAR text[MAX_PATH];
  WIN32_FIND_DATAW data;
  EXPECT_EQ(link->GetPath(text, MAX_PATH, &data, 0), S_OK);
  EXPECT_EQ(std::u16string(text), kTarget);
  // With the target installed, the find data carries its file name.
  EXPECT_EQ(std::u16string(data.cFileName), u"parvantel.exe");
  EXPECT_EQ(link->GetArguments(text, MAX_PATH), S_OK);
  EXPECT_EQ(std::u16string(text), u"/tray \"C:\\a b.pdf\"");
  // The non-ASCII description survives the round trip.
  EXPECT_EQ(link->GetDescription(text, MAX_PATH), S_OK);
  EXPECT_EQ(std::u16string(text), u"Öffnet PDF-Dateien");
  // Texts are cut to the caller's buffer.
  EXPECT_EQ(link->GetArguments(text, 4), S_OK);
  // A buffer of 4 holds three characters and the terminator, so /tray is cut to /tr.
  EXPECT_EQ(std::u16string(text), u"/tr");
  file->Release();
  link->Release();
}

TEST_F(ShellLinkTest, MissingTargetsFoldersAndFiles) {
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  NewLink(&link, &file);
  WCHAR text[MAX_PATH];
  EXPECT_EQ(link->GetPath(text, MAX_PATH, nullptr, 0), S_FALSE);  // no target yet
  EXPECT_EQ(std::u16string(text), u"");
  // The application is not installed: the link still takes the path, and says so.
  EXPECT_EQ(link->SetPath(kTarget), S_FALSE);
  // A folder that does not exist gives path not found, while a missing link file in an existing
  // folder gives file not found.
  EXPECT_EQ(file->Save(u"C:\\No Such Folder\\PDF Parvantel 9.lnk", TRUE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(file->Load(u"C:\\Users\\Public\\Desktop\\missing.lnk", STGM_READ),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

  // Streaming a char pointer stops at its first null, so the file holds the single character L,
  // which Load refuses as not being a link.
  std::ofstream(MachineRoot() / "c/Users/Public/Desktop/other.lnk") << "L\0\0\0";
  EXPECT_EQ(file->Load(u"C:\\Users\\Public\\Desktop\\other.lnk", STGM_READ), E_FAIL);
  // None of the failed loads or saves set a current file, so a save with no name has nowhere to
  // write.
  EXPECT_EQ(file->Save(nullptr, TRUE), E_INVALIDARG);  // no file loaded or saved yet
  file->Release();
  link->Release();
}

}  // namespace
}  // namespace pv::testing
