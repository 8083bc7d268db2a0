#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/system_paths.h"
#include "engine/foundation/url.h"

namespace tool {
namespace {

std::string s(const string& x) { return std::string(x.c_str(), x.size()); }
std::u16string w(const ustring& x) { return std::u16string(x.c_str(), x.size()); }

TEST(Url, ParseTable) {
  struct row {
    const char* text;
    const char* scheme;
    const char* host;
    int port, default_port;
    const char* path;
    const char* query;
    const char* anchor;
  } rows[] = {
      {"HTTP://Ex.AMPLE.com:8080/a/b?x=1#frag", "http", "ex.ample.com", 8080, 80, "/a/b", "x=1#frag", ""},
      {"https://host", "https", "host", 443, 443, "/", "", ""},
      {"https://host?x=1", "https", "host", 443, 443, "/", "x=1", ""},
      {"http://user:p%40ss@host/", "http", "host", 80, 80, "/", "", ""},
      {"http://[::1]:81/x", "http", "::1", 81, 80, "/x", "", ""},
      {"C:\\dir\\a.htm#part", "file", "", 0, 0, "C:/dir/a.htm", "", "part"},
      {"C:/dir/a?b.htm", "file", "", 0, 0, "C:/dir/a?b.htm", "", ""},
      {"file://server/share/a", "file", "", 0, 0, "//server/share/a", "", ""},
      {"file://C:/dir/a", "file", "", 0, 0, "C:/dir/a", "", ""},
      {"file:///C:/dir/a", "file", "", 0, 0, "C:/dir/a", "", ""},
      {"file:///usr/share/a", "file", "", 0, 0, "/usr/share/a", "", ""},
      {"data:text/plain,hi#x", "data", "", -1, -1, "text/plain,hi#x", "", ""},
      {"urn:isbn:123", "urn", "", 0, 0, "isbn:123", "", ""},
      {"images/a.png?v=2#top", "", "", 0, 0, "images/a.png", "v=2#top", ""},
      {"custom:thing", "custom", "", 0, 0, "thing", "", ""},
  };
  for (const row& r : rows) {
    url u(r.text);
    EXPECT_EQ(s(u.scheme), r.scheme) << r.text;
    EXPECT_EQ(s(u.host), r.host) << r.text;
    EXPECT_EQ(u.port, r.port) << r.text;
    EXPECT_EQ(u.default_port, r.default_port) << r.text;
    EXPECT_EQ(s(u.path), r.path) << r.text;
    EXPECT_EQ(s(u.query), r.query) << r.text;
    EXPECT_EQ(s(u.anchor), r.anchor) << r.text;
  }
  url u("http://user:p%40ss@host/");
  EXPECT_EQ(s(u.username), "user");
  EXPECT_EQ(s(u.password), "p@ss");
  EXPECT_TRUE(url("data:,x").is_absolute());
  EXPECT_FALSE(url("a/b.htm").is_absolute());
}

TEST(Url, WritingAndAccessors) {
  EXPECT_EQ(s(url("https://host").to_string()), "https://host/");
  EXPECT_EQ(s(url("http://Host:80/a").to_string()), "http://host/a");
  EXPECT_EQ(s(url("http://host:8080/a?q#f").to_string()), "http://host:8080/a?q#f");
  EXPECT_EQ(s(url("http://host/a?q").to_string(true)), "/a?q");
  EXPECT_EQ(s(url("C:\\dir\\a.htm#p").to_string(false, true)), "file:C:/dir/a.htm");
  EXPECT_EQ(s(url(url("C:\\dir\\a.htm").to_string().c_str()).path), "C:/dir/a.htm");
  EXPECT_EQ(s(url("images/a.png").to_string()), "file://images/a.png");  // relative paths write as file URLs
  url u("http://host/dir/sub/page.min.js?x");
  EXPECT_EQ(s(u.origin()), "http://host");
  EXPECT_EQ(s(u.directory()), "/dir/sub/");
  EXPECT_EQ(s(u.file_name()), "page.min.js");
  EXPECT_EQ(s(u.extension()), "js");
  EXPECT_EQ(s(u.path_and_query()), "/dir/sub/page.min.js?x");
}

TEST(Url, ResolutionTable) {
  struct row {
    const char* base;
    const char* relative;
    const char* expected;
  } rows[] = {
      {"http://h/a/b/index.htm", "../c.htm", "http://h/a/c.htm"},
      {"http://h/index.htm", "c.htm", "http://h/c.htm"},
      {"http://h/a/b/", "./x/./y/../z.css", "http://h/a/b/x/z.css"},
      {"http://h/a/b/c", "/root.js?v=1", "http://h/root.js?v=1"},
      {"http://h/a/", "../../../up.png", "http://h/up.png"},
      {"http://h/a/b", "", "http://h/a/"},
      {"https://h:444/a/", "d/", "https://h:444/a/d/"},
      {"http://h/a/", "https://other/x", "https://other/x"},
      {"http://h/a/", "data:text/plain,x", "data:text/plain,x"},
      {"http://h/a/", "C:\\dir\\x y.htm", "file://C:/dir/x%20y.htm"},
      {"file://C:/ui/main.htm", "img/logo.png", "file://C:/ui/img/logo.png"},
      {"relative/base.htm", "x.htm", "file://x.htm"},
  };
  for (const row& r : rows)
    EXPECT_EQ(s(combine_url(chars::from_cstr(r.base), chars::from_cstr(r.relative))), r.expected) << r.relative;
  EXPECT_EQ(w(combine_url(wchars(u"http://h/caf\u00e9/"), wchars(u"x"))), u"http://h/caf\u00e9/x");
}

TEST(Url, EscapingAndPaths) {
  EXPECT_EQ(s(url::escape(chars("a b+c/d?e=1&f#g"))), "a%20b+c/d?e=1&f#g");
  EXPECT_EQ(s(url::escape(wchars(u"\u00e9"))), "%C3%A9");
  EXPECT_EQ(s(url::escape(chars("a\\b"), true)), "a/b");
  EXPECT_EQ(s(url::escape_path(chars("a b(1)+"))), "a%20b(1)%2B");
  EXPECT_EQ(s(url::escape_component(chars("a/b c~"))), "a%2Fb%20c~");
  EXPECT_EQ(w(url::unescape(chars("%25 %41%%x %4 end%"))), u"% A%x %4 end%");
  EXPECT_EQ(w(url::unescape(chars("caf%C3%A9+"))), u"caf\u00e9+");
  EXPECT_FALSE(url::needs_escaping(wchars(u"data:anything goes")));
  EXPECT_TRUE(url::needs_escaping(wchars(u"a+b")));
  EXPECT_FALSE(url::needs_escaping(wchars(u"a/b?c=d")));

  EXPECT_EQ(s(to_file_url(wchars(u"C:\\Program Files\\a.htm"))), "file://C:/Program%20Files/a.htm");
  EXPECT_EQ(s(to_file_url(wchars(u"docs/a b.htm"))), "docs/a%20b.htm");
  EXPECT_EQ(s(to_file_url(wchars(u"file://already"))), "file://already");
  EXPECT_EQ(w(url_to_path(wchars(u"file://C:/dir/../My%20Docs/a.htm"))), u"C:/My Docs/a.htm");
  EXPECT_EQ(w(url_to_path(wchars(u"http://h/a"))), u"http://h/a");

  array<unsigned char> bytes;
  ASSERT_TRUE(data_url_bytes(chars("data:text/plain;base64,SGVsbG8="), bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.head()), bytes.length()), "Hello");
  ASSERT_TRUE(data_url_bytes(chars("data:,a%20b"), bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.head()), bytes.length()), "a b");
}

TEST(SystemPaths, NamesPathsAndMimeTypes) {
  EXPECT_STREQ(os_version_name(338), "Windows-10.2");
  EXPECT_STREQ(os_version_name(1), "Unknown");
  EXPECT_EQ(folder_kind(chars("home")), 3);
  EXPECT_EQ(folder_kind(chars("Home")), 0);
  EXPECT_EQ(folder_kind(chars("DOWNLOADS")), 5);
  EXPECT_EQ(w(normalize_path(wchars(u"a/./b/../c"))), u"a/c");
  EXPECT_EQ(w(normalize_path(wchars(u"../x"))), u"../x");
  EXPECT_EQ(w(normalize_path(wchars(u"../../x"))), u"../../x");
  EXPECT_EQ(w(full_path(wchars(u"C:\\a\\.\\b\\..\\c.txt"))), u"C:/a/c.txt");
  EXPECT_EQ(w(full_path(wchars(u"C:\\..\\..\\x"))), u"C:/x");
  // A relative path is resolved against the current folder (see platform_system_test).
  EXPECT_FALSE(is_relative_path(full_path(wchars(u"relative\\x")).to_slice()));
  path_parts p = split_path(wchars(u"C:\\dir\\sub\\name.tar.gz"));
  EXPECT_EQ(w(p.drive), u"C:");
  EXPECT_EQ(w(p.directory), u"\\dir\\sub\\");
  EXPECT_EQ(w(p.name), u"name.tar");
  EXPECT_EQ(w(p.extension), u".gz");
  EXPECT_EQ(mime_type_count(), 563);
  EXPECT_STREQ(mime_type(chars("jpg")), "image/jpeg");
  EXPECT_STREQ(mime_type(chars("JPG")), "");
  EXPECT_STREQ(mime_type(chars("css")), "text/css");
  EXPECT_STREQ(mime_type_of(chars("a.zip")), "application/zip");
  int64_t a = elapsed_milliseconds();
  EXPECT_LE(a, elapsed_milliseconds());
}

}  // namespace
}  // namespace tool
