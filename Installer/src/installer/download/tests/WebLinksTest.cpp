/*
 * Tests WebLinks with the shared fixture: page addresses for each link type, module download
 * addresses, link-type names, the process-wide Instance() and its need for services, and the JSON
 * export beside the executable.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/download/WebLinks.h"
#include "Installer/src/installer/download/tests/DownloadTestSupport.h"
#include "Installer/src/installer/settings/ExecutableFolder.h"

namespace ZundInstaller::Testing {
namespace {

class WebLinksTest : public DownloadParamsTest {};

TEST_F(WebLinksTest, PageAddressesFromTheOriginParameters) {
  configId = u"c7";
  installationId = u"i9";
  DownloadArguments resource = {{u"redirector_link", u"base/"}, {u"params", u"uid=1&wid=2"}};
  WebLinks links(Services(resource));
  // The store appends the installation id to "params"; keep the example's query text.
  links.Store().OriginDownloadParams();
  links.SetVersion(u"9.1.0.1");
  struct Case {
    LinkType type;
    std::u16string expected;
  };
  // "de" comes from the locale field, mkey2 from the installation id and the version from
  // SetVersion.
  const std::u16string query = u"?lang=de&uid=1&wid=2&mkey2=i9&version=9.1.0.1";
  // Only Thank, Uninstall and UninstallShowMe carry configId and ii. Join, Undefined and 42 have
  // no page.
  const std::vector<Case> cases = {
      {Thank, u"base/install/PDF-Parvantel-9/" + query + u"&configId=c7&ii=i9"},
      {Uninstall, u"base/uninstall/PDF-Parvantel-9/" + query + u"&configId=c7&ii=i9"},
      {EULA, u"base/custom/PDF-Parvantel-9/?customvalue=eula&lang=de&uid=1&wid=2&mkey2=i9&version=9.1.0.1"},
      {Privacy, u"base/privacy/PDF-Parvantel-9/" + query},
      {Terms, u"base/custom/PDF-Parvantel-9/?customvalue=online-terms&lang=de&uid=1&wid=2&mkey2=i9&version=9.1.0.1"},
      {UninstallShowMe,
       u"base/custom/PDF-Parvantel-9/?customvalue=uninstall-show-me&lang=de&uid=1&wid=2&mkey2=i9&version=9.1.0.1"
       u"&configId=c7&ii=i9"},
      {Join, u""},
      {Undefined, u""},
      {static_cast<LinkType>(42), u""},
  };
  for (const auto& c : cases) EXPECT_EQ(links.GetLink(c.type), c.expected) << LinkTypeToString(c.type);
}

TEST_F(WebLinksTest, MissingPiecesShortenTheAddress) {
  configId = u"";
  installationId = u"";
  // An upper-case key is still found, and the redirector gains a "/". Empty params leaves a bare
  // "&", and no version or ids are appended.
  WebLinks links(Services({{u"REDIRECTOR_LINK", u"https://r.example"}, {u"params", u""}}));
  EXPECT_EQ(links.GetLink(Thank), u"https://r.example/install/PDF-Parvantel-9/?lang=de&");
  EXPECT_EQ(links.GetVersion(), u"");
}

TEST_F(WebLinksTest, ModuleDownloadAddresses) {
  // The machine is 64-bit Windows with the 32-bit installer.
  WebLinks links(Services({{u"download_link", u"files"}}));
  // On a 64-bit machine with the 32-bit installer, the addresses use x64.
  EXPECT_EQ(links.GetDownloadLink(Main), "files/x64/module/main");
  EXPECT_EQ(links.GetDownloadLink(OcrTess), "files/x64/module/ocr-tess");
  // Flag 3 is not one module, so the catalogue lookup throws.
  EXPECT_THROW(links.GetDownloadLink(static_cast<ModuleFlag>(3)), std::out_of_range);
  // An empty base falls back to the default server.
  EXPECT_EQ(GetModuleDownloadUrl("", Edit), "https://downloads.tarnwick.example/x64/module/edit");
}

TEST(LinkTypeTest, NamesBothWays) {
  EXPECT_EQ(LinkTypeToString(Join), "Join");
  EXPECT_EQ(LinkTypeToString(UninstallShowMe), "UninstallShowMe");
  EXPECT_EQ(LinkTypeToString(static_cast<LinkType>(42)), "Undefined");
  EXPECT_EQ(LinkTypeFromString(u"EULA"), EULA);
  EXPECT_EQ(LinkTypeFromString(u"thank"), Undefined);
  EXPECT_EQ(LinkTypeFromString(u"show-me"), UninstallShowMe);
}

TEST_F(WebLinksTest, InstanceNeedsItsServices) {
  // The failed first creation is retried, so once the services are set, Instance() succeeds and
  // then keeps returning the same object.
  EXPECT_THROW(WebLinks::Instance(), std::logic_error);
  WebLinks::SetServices(Services());
  WebLinks& links = WebLinks::Instance();
  EXPECT_EQ(&links, &WebLinks::Instance());
  std::u16string name = u"x";
  DownloadArguments params = {{u"a", u"b"}};
  links.GetProductParams(name, params);
  EXPECT_TRUE(name.empty());
  EXPECT_TRUE(params.empty());
}

TEST_F(WebLinksTest, ExportWritesBothSetsBesideTheExecutable) {
  WebLinks links(Services());
  const auto folder = pv::platform::ToLinuxPath(RunningExecutableFolder());
  ASSERT_TRUE(folder);
  const auto target = *folder / "download-params.json";
  // Writes an old file first to show that the export replaces it.
  std::ofstream(target) << "old";
  std::u16string opened;
  // The opener only records the path, so no shell program is launched.
  links.ExtractDownloadParams([&](const std::u16string& path) { opened = path; });
  EXPECT_EQ(opened, RunningExecutableFolder() + u"\\download-params.json");
  std::ifstream file(target, std::ios::binary);
  const auto document =
      nlohmann::ordered_json::parse(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
  std::filesystem::remove(target);
  EXPECT_EQ(document.begin().key(), "origin");
  EXPECT_EQ(document["origin"]["DOWNLOAD_LINK"], "files.example/");
  EXPECT_EQ(document["current"]["uid"], "17");
  EXPECT_EQ(document["installationID"], "I-1");
}

}  // namespace
}  // namespace ZundInstaller::Testing
