#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/symbol.h"
#include "engine/foundation/system_imports.h"

namespace tool {
namespace {

TEST(Symbols, CaseInsensitiveWithFirstSpelling) {
  int id = symbol_table::intern("Color-Test");
  EXPECT_EQ(symbol_table::intern("color-test"), id);
  EXPECT_EQ(symbol("COLOR-TEST").id(), id);
  EXPECT_STREQ(symbol_table::name_of(id).c_str(), "Color-Test");
  int abc = symbol_table::intern("sym-abc");
  int ab = symbol_table::intern("sym-ab");
  EXPECT_EQ(ab, abc + 1);
  EXPECT_EQ(symbol_table::intern("sym-ab"), ab);
  EXPECT_EQ(symbol_table::intern("sym-abc"), abc);
  EXPECT_STREQ(symbol_table::name_of(-1).c_str(), symbol_table::name_of(0).c_str());
  EXPECT_STREQ(symbol_table::name_of(1 << 30).c_str(), symbol_table::name_of(0).c_str());
}

TEST(Symbols, ManyNamesFromManyThreads) {
  // Far more than 65535 tree nodes, interned concurrently.
  std::vector<std::thread> threads;
  std::vector<std::vector<int>> ids(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &ids] {
      for (int i = 0; i < 8000; ++i)
        ids[t].push_back(symbol_table::intern(chars::from_cstr(("thread-name-" + std::to_string(i)).c_str())));
    });
  for (auto& th : threads) th.join();
  for (int t = 1; t < 4; ++t) EXPECT_EQ(ids[t], ids[0]);
  EXPECT_STREQ(symbol_table::name_of(ids[0][7999]).c_str(), "thread-name-7999");
}

int fake_get_dpi() { return 144; }

struct fake_provider : mswin::system_library_provider {
  std::map<std::u16string, std::map<std::string, void*>> libraries;
  std::vector<std::u16string> loads;
  bool has_directory = true;
  bool system_directory(ustring& out) override {
    out = u"C:\\Windows\\System32";
    return has_directory;
  }
  mswin::module_handle load_library(const ustring& path) override {
    std::u16string p(path.c_str(), path.size());
    loads.push_back(p);
    auto it = libraries.find(p);
    return it == libraries.end() ? nullptr : &it->second;
  }
  void* get_proc_address(mswin::module_handle module, const char* name) override {
    auto* exports = static_cast<std::map<std::string, void*>*>(module);
    auto it = exports->find(name);
    return it == exports->end() ? nullptr : it->second;
  }
  void os_version_facts(int& major, int& minor, int& sp, int& build) override {
    major = 10, minor = 0, sp = 0, build = 19041;
  }
  intptr_t shell_execute_open(const ustring& target) override { return target == u"https://ok" ? 42 : 2; }
};

class SystemImports : public ::testing::Test {
protected:
  void SetUp() override {
    provider.libraries[u"C:\\Windows\\System32\\user32.dll"]["GetDpiForSystem"] =
        reinterpret_cast<void*>(&fake_get_dpi);
    provider.libraries[u"C:\\Windows\\System32\\user32.dll"]["OtherFunction"] = reinterpret_cast<void*>(&fake_get_dpi);
    mswin::reset_loaded_libraries();
    mswin::set_system_library_provider(&provider);
  }
  void TearDown() override {
    mswin::set_system_library_provider(nullptr);
    mswin::reset_loaded_libraries();
  }
  fake_provider provider;
};

TEST_F(SystemImports, ResolvesOnceAndLoadsEachLibraryOnce) {
  mswin::func_proxy<int (*)()> dpi(u"user32.dll", "GetDpiForSystem");
  mswin::func_proxy<int (*)()> other(u"user32.dll", "OtherFunction");
  ASSERT_TRUE(dpi.resolve());
  EXPECT_EQ(dpi.function()(), 144);
  EXPECT_TRUE(other.resolve());
  EXPECT_EQ(provider.loads.size(), 1u);
  EXPECT_EQ(mswin::loaded_library_count(), 1);
}

TEST_F(SystemImports, MissingFunctionsAndLibrariesStayMissing) {
  mswin::func_proxy<int (*)()> absent(u"user32.dll", "NoSuchExport");
  EXPECT_FALSE(absent.resolve());
  EXPECT_FALSE(absent.resolve());
  EXPECT_EQ(absent.module(), nullptr);
  EXPECT_EQ(absent.function(), nullptr);
  mswin::func_proxy<int (*)()> no_lib(u"dcomp.dll", "DCompositionCreateDevice");
  EXPECT_FALSE(no_lib.resolve());
  mswin::func_proxy<int (*)()> again(u"dcomp.dll", "Other");
  EXPECT_FALSE(again.resolve());
  // Loaded once, from the system folder only, and the failure is remembered.
  EXPECT_EQ(provider.loads, (std::vector<std::u16string>{u"C:\\Windows\\System32\\user32.dll",
                                                         u"C:\\Windows\\System32\\dcomp.dll"}));
}

TEST_F(SystemImports, WithoutAProviderEverythingIsMissing) {
  mswin::set_system_library_provider(nullptr);
  mswin::func_proxy<int (*)()> dpi(u"user32.dll", "GetDpiForSystem");
  EXPECT_FALSE(dpi.resolve());
  EXPECT_FALSE(mswin::shell_open(u"https://ok"));
}

TEST_F(SystemImports, VersionCodesAndShell) {
  EXPECT_EQ(mswin::os_version(), 0x152);
  EXPECT_EQ(mswin::os_version_code(6, 1, 0, 7600), 0x130);
  EXPECT_EQ(mswin::os_version_code(6, 1, 1, 7601), 0x131);
  EXPECT_EQ(mswin::os_version_code(10, 0, 0, 17134), 0x151);
  EXPECT_EQ(mswin::os_version_code(10, 0, 0, 10240), 0x150);
  EXPECT_EQ(mswin::os_version_code(5, 0, 0, 0), 0x112);
  EXPECT_TRUE(mswin::shell_open(u"https://ok"));
  EXPECT_FALSE(mswin::shell_open(u"nothing"));
}

TEST(Stopwatch, Advances) {
  stopwatch w;
  w.start();
  EXPECT_GE(w.seconds(), 0.0);
  int64_t a = monotonic_microseconds();
  EXPECT_LE(a, monotonic_microseconds());
}

}  // namespace
}  // namespace tool
