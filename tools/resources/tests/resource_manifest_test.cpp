/*
 * Tests ReadManifest against manifests written into a fresh temporary folder for each test. The
 * fixture's Write creates any missing parent folders before writing, and Path maps a relative name
 * into that folder. One test checks parsing, upper-casing and sorted folder expansion; the other
 * feeds invalid manifests and checks that each raises ManifestError with the expected text.
 */
#include "tools/resources/resource_manifest.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/machine_root.h"

namespace pv::tools {
namespace {

class Manifest : public ::testing::Test {
 protected:
  void Write(const std::string& relative, const std::string& text) {
    const auto path = folder_.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  std::filesystem::path Path(const char* relative) const { return folder_.Path() / relative; }

 private:
  testing::TempMachineRoot folder_;  // just a fresh folder
};

TEST_F(Manifest, ReadsEntriesAndExpandsFolders) {
  Write("settings.json", "{}");
  Write("ui/main.htm", "<html/>");
  Write("ui/styles/main.css", "");
  Write("resources.txt",
        "# comment\n"
        "\n"
        "settings 10005 settings.json\n"
        "UI-DATA ui/* ui\n"
        "LOCAL Name settings.json language=1031\n");
  const auto entries = ReadManifest(Path("resources.txt"));
  // Four entries: the comment and blank lines add none, and the folder line expands to two files,
  // main.htm before styles/main.css by sorting.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].type.text, u"SETTINGS");
  EXPECT_TRUE(entries[0].name.is_number);
  EXPECT_EQ(entries[0].name.number, 10005);
  EXPECT_EQ(entries[1].name.text, u"UI/MAIN.HTM");
  EXPECT_EQ(entries[2].name.text, u"UI/STYLES/MAIN.CSS");
  EXPECT_EQ(entries[2].file, Path("ui/styles/main.css"));
  EXPECT_EQ(entries[3].name.text, u"NAME");
  EXPECT_EQ(entries[3].language, 1031);
}

TEST_F(Manifest, RefusesWhatItCannotPack) {
  Write("a.json", "{}");
  const std::pair<const char*, const char*> cases[] = {
      {"SETTINGS 10005\n", ":1: expected"},
      {"SETTINGS 10005 missing.json\n", "no such file"},
      {"UI-DATA ui/* nowhere\n", "no such folder"},
      {"SETTINGS 70000 a.json\n", "out of range"},
      {"SETTINGS 1 a.json lang=7\n", "expected language="},
      {"16 1 a.json\n", "version resource"},
      {"SETTINGS 1 a.json\nsettings 1 a.json\n", "listed twice"},
  };
  for (const auto& [text, message] : cases) {
    // Every case overwrites the same bad.txt, so each read sees only its own text.
    Write("bad.txt", text);
    try {
      ReadManifest(Path("bad.txt"));
      // Reached only when no exception was raised; the manifest text is reported with the failure.
      ADD_FAILURE() << text;
    } catch (const ManifestError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace pv::tools
