#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/foundation/archive_writer.h"
#include "engine/foundation/resource_archive.h"

namespace tool {
namespace {

std::vector<unsigned char> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }
std::string text_of(slice<unsigned char> s) { return std::string(reinterpret_cast<const char*>(s.start), s.length); }

// Builds an archive from (name, content, compress) rows.
struct packed {
  std::vector<unsigned char> block;
  packed(std::initializer_list<std::tuple<const char16_t*, std::string, bool>> rows) {
    archive_writer w;
    std::string error;
    for (const auto& [name, content, compress] : rows) EXPECT_TRUE(w.add(ustring(name), bytes_of(content), compress, error)) << error;
    EXPECT_TRUE(w.build(block, error)) << error;
  }
};

const std::string long_css = [] {
  std::string s;
  for (int i = 0; i < 200; ++i) s += "body { margin: 0; padding: " + std::to_string(i % 7) + "px; }\n";
  return s;
}();

TEST(ResourceArchive, ItemsComeBackByNameCaseAndDotsIgnored) {
  packed p{{u"Styles/Main.css", long_css, true},
           {u"ui/main.htm", "<html>hello</html>", false},
           {u"ui/img/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), true},
           {u"a", "A", false}};
  resource_archive ar(p.block.data(), p.block.size());
  ASSERT_EQ(ar.status(), archive_status::ok);
  EXPECT_EQ(ar.item_count(), 4);
  for (const char16_t* path : {u"Styles/Main.css", u"styles/main.css", u"styles/./main.css", u"styles/x/../main.css",
                               u"STYLES/MAIN.CSS", u"../styles/main.css"})
    EXPECT_EQ(text_of(ar.get(wchars::from_cstr(path))), long_css);
  EXPECT_EQ(text_of(ar.get(u"ui/main.htm")), "<html>hello</html>");
  EXPECT_EQ(ar.get(u"ui/img/logo.png").length, 10u);
  EXPECT_EQ(text_of(ar.get(u"a")), "A");
  for (const char16_t* missing : {u"styles/main", u"styles/main.cssx", u"", u"ui", u"/ui/main.htm", u"b"})
    EXPECT_TRUE(ar.get(wchars::from_cstr(missing)).empty());
}

TEST(ResourceArchive, StoredItemsAreViewsCompressedOnesAreCached) {
  packed p{{u"stored.txt", "plain bytes", false}, {u"packed.css", long_css, true}};
  resource_archive ar(p.block.data(), p.block.size());
  slice<unsigned char> stored = ar.get(u"stored.txt");
  EXPECT_GE(stored.start, p.block.data());
  EXPECT_LT(stored.start, p.block.data() + p.block.size());
  int packed_item = ar.find(u"packed.css") - 1;
  EXPECT_NE(ar.item_at(packed_item).original_size, 0u);  // it really was compressed
  EXPECT_LT(ar.item_at(packed_item).size, long_css.size());
  slice<unsigned char> first = ar.get(u"packed.css");
  slice<unsigned char> second = ar.get(u"packed.css");
  EXPECT_EQ(first.start, second.start);
  EXPECT_FALSE(first.start >= p.block.data() && first.start < p.block.data() + p.block.size());
}

TEST(ResourceArchive, EnumerationListsEveryName) {
  packed p{{u"b", "2", false}, {u"a", "1", false}, {u"ab", "3", false}, {u"UI/Main.htm", "4", false}};
  resource_archive ar(p.block.data(), p.block.size());
  std::map<std::u16string, int> names;
  ar.enumerate([&](const ustring& name, int number) { names[std::u16string(name.c_str(), name.size())] = number; });
  const std::map<std::u16string, int> expected{{u"a", 2}, {u"ab", 3}, {u"b", 1}, {u"ui/main.htm", 4}};
  EXPECT_EQ(names, expected);
}

TEST(ResourceArchive, WriterRefusesBadNames) {
  archive_writer w;
  std::string error;
  EXPECT_TRUE(w.add(ustring(u"One"), {}, false, error));
  EXPECT_FALSE(w.add(ustring(u"one"), {}, false, error));
  EXPECT_NE(error.find("duplicate"), std::string::npos);
  EXPECT_FALSE(w.add(ustring(), {}, false, error));
}

void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST(ResourceArchive, CorruptAndTruncatedBlocksAreRefused) {
  packed p{{u"x.css", long_css, true}, {u"y.txt", "why", false}};
  const size_t n = p.block[4];  // node count (small)
  const size_t items_at = 12 + 8 * n;
  struct row {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
    archive_status expected;
  };
  const row cases[] = {
      {"empty block", [](auto& b) { b.clear(); }, archive_status::bad_magic},
      {"wrong magic", [](auto& b) { b[2] = 'R'; }, archive_status::bad_magic},
      {"header only", [](auto& b) { b.resize(6); }, archive_status::truncated},
      {"huge node count", [](auto& b) { put32(b, 4, 0x7FFFFFFF); }, archive_status::truncated},
      {"cut inside the nodes", [&](auto& b) { b.resize(8 + 8 * n - 3); }, archive_status::truncated},
      {"cut inside the items", [&](auto& b) { b.resize(items_at + 12); }, archive_status::truncated},
      {"huge item count", [&](auto& b) { put32(b, 8 + 8 * n, 0xFFFFFFFF); }, archive_status::truncated},
      {"item offset outside", [&](auto& b) { put32(b, items_at, uint32_t(b.size())); }, archive_status::item_out_of_range},
      {"item size outside", [&](auto& b) { put32(b, items_at + 4, 0xFFFFFFF0); }, archive_status::item_out_of_range},
      {"implausible inflation", [&](auto& b) { put32(b, items_at + 8, 0xFFFFFFF0); }, archive_status::item_out_of_range},
      {"data cut off", [&](auto& b) { b.resize(b.size() - 1); }, archive_status::item_out_of_range},
  };
  for (const row& c : cases) {
    std::vector<unsigned char> b = p.block;
    c.damage(b);
    resource_archive ar(b.data(), b.size());
    EXPECT_EQ(ar.status(), c.expected) << c.what;
    EXPECT_EQ(ar.item_count(), 0) << c.what;
    EXPECT_EQ(ar.node_count(), 0) << c.what;
    EXPECT_TRUE(ar.get(u"y.txt").empty()) << c.what;
    EXPECT_NE(std::string(archive_status_text(ar.status())), "ok") << c.what;
  }
}

TEST(ResourceArchive, CorruptCompressedDataGivesNoBytes) {
  packed p{{u"x.css", long_css, true}};
  std::vector<unsigned char> b = p.block;
  const size_t items_at = 12 + 8 * size_t(b[4]);
  // Claim one byte more than the data inflates to: a size mismatch.
  put32(b, items_at + 8, uint32_t(long_css.size() + 1));
  resource_archive mismatch(b.data(), b.size());
  ASSERT_EQ(mismatch.status(), archive_status::ok);
  EXPECT_TRUE(mismatch.get(u"x.css").empty());
  // A back-reference before the start of the output.
  b = p.block;
  uint32_t offset = uint32_t(b[items_at]) | uint32_t(b[items_at + 1]) << 8;
  b[offset] = 0xE0;
  b[offset + 1] = 0xFF;
  b[offset + 2] = 0xFF;
  resource_archive broken(b.data(), b.size());
  EXPECT_TRUE(broken.get(u"x.css").empty());
}

TEST(ResourceArchive, CyclicTreesAndBadItemNumbersEndTheSearch) {
  // Two nodes that send "b" back and forth, and a terminal node naming item 9 of 1.
  std::vector<unsigned char> b = {'H', 'A', 'r', 0, 3, 0, 0, 0,
                                  'a', 0, 3, 0, 2, 0, 1, 0,   // node 0: 'a', greater -> 1
                                  'c', 0, 0, 0, 3, 0, 3, 0,   // node 1: 'c', less -> 0
                                  0,   0, 3, 0, 9, 0, 3, 0,   // node 2: end of "a", item 9
                                  1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  resource_archive ar(b.data(), b.size());
  ASSERT_EQ(ar.status(), archive_status::ok);
  EXPECT_EQ(ar.find(u"b"), 0);
  EXPECT_EQ(ar.find(u"a"), 0);
  int names = 0;
  ar.enumerate([&](const ustring&, int) { ++names; });
  EXPECT_EQ(names, 0);
}

}  // namespace
}  // namespace tool
