#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/string.h"

namespace tool {
namespace {

std::u16string u(const ustring& s) { return std::u16string(s.c_str(), s.size()); }

TEST(String, EmptyFormsShareTheEmptyBuffer) {
  string a(nullptr), b("", 0), c("abc");
  c.set_length(0, true);
  for (const string* s : {&a, &b, &c}) {
    EXPECT_EQ(s->length(), 0);
    EXPECT_STREQ(s->c_str(), "");
    EXPECT_TRUE(s->shares_buffer_with(string()));
  }
}

TEST(String, CopyOnWriteLeavesTheOriginalUntouched) {
  string a("Hello World");
  string b = a;
  EXPECT_TRUE(a.shares_buffer_with(b));
  b.to_lower();
  EXPECT_STREQ(a.c_str(), "Hello World");
  EXPECT_STREQ(b.c_str(), "hello world");
  string c = a;
  EXPECT_EQ(c.replace_char('o', '0'), 2);
  EXPECT_STREQ(a.c_str(), "Hello World");
  string d = a;
  *d.at_writable(-1) = 'D';
  EXPECT_STREQ(a.c_str(), "Hello World");
  EXPECT_STREQ(d.c_str(), "Hello WorlD");
}

TEST(String, AssignFromOwnRangeSharedOrNot) {
  string unique("abcdef");
  unique.assign_n(unique.to_slice().sub(3, 6));
  EXPECT_STREQ(unique.c_str(), "def");
  string shared("abcdef");
  string other = shared;
  shared.assign_n(shared.to_slice().sub(3, 6));
  EXPECT_STREQ(shared.c_str(), "def");
  EXPECT_STREQ(other.c_str(), "abcdef");
}

TEST(String, GrowthAndInPlaceResize) {
  string s("abcd");
  string keep = s;
  ASSERT_TRUE(s.set_length(10, true));  // shared: grows to 3n/2
  EXPECT_EQ(s.capacity(), 15);
  EXPECT_EQ(std::string(s.c_str(), 4), "abcd");
  string t("abcdefgh");
  ASSERT_TRUE(t.set_length(3, true));  // unique with room: only the terminator moves
  EXPECT_STREQ(t.c_str(), "abc");
  EXPECT_EQ(t.capacity(), 8);
}

TEST(String, AppendManyAndConcat) {
  ustring s;
  for (int i = 0; i < 1000; ++i) s.append(char16_t('a' + i % 26));
  EXPECT_EQ(s.length(), 1000);
  EXPECT_EQ(s[999], char16_t('a' + 999 % 26));
  ustring empty;
  EXPECT_TRUE(ustring::concat(empty, s).shares_buffer_with(s));
  EXPECT_TRUE(ustring::concat(s, empty).shares_buffer_with(s));
  string tail("tail");
  string moved = string::concat(chars(), std::move(tail));
  EXPECT_STREQ(moved.c_str(), "tail");
  EXPECT_STREQ(string::concat(chars("head-"), string("tail")).c_str(), "head-tail");
}

TEST(String, HashAndEquality) {
  EXPECT_EQ(string("abc").hash(), 26499u);
  EXPECT_EQ(string().hash(), 0u);
  string a("same text"), b("same text");
  EXPECT_FALSE(a.shares_buffer_with(b));
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_EQ(ustring(u"abc").hash(), 26499u);
  EXPECT_FALSE(string("abd") == string("abc"));
}

TEST(String, WildcardMatch) {
  struct row {
    const char16_t* text;
    const char16_t* pattern;
    int expected;
  } rows[] = {
      {u"window-minimize", u"window-min*", 0}, {u"abc", u"*b", -1},     {u"a1", u"a#", 0},
      {u"pic.png", u"*.png", 0},               {u"pic.pngx", u"*.png", -1}, {u"rgba(1,2,3,4)", u"rgb(*,*,*)", -1},
      {u"rgb(1,2,3)", u"rgb(*,*,*)", 0},       {u"d", u"[a-c]*", -1},   {u"b12", u"[a-c]##", 0},
      {u"x", u"[^a-c]", 0},                    {u"[", u"[]", -1},       {u"abc", u"", -1},
  };
  for (const row& r : rows) EXPECT_EQ(ustring(r.text).match(r.pattern), r.expected) << std::u16string(r.pattern).size();
  EXPECT_EQ(string("-x").match("[-x]x"), 0);
}

TEST(Utf8, DecodeTable) {
  struct row {
    std::string bytes;
    std::u16string prefix;
    std::u16string expected;
    bool ok;
  } rows[] = {
      {"\xEF\xBB\xBF" "A", u"", u"A", true},
      {"\xEF\xBB\xBF" "A", u"x", u"x\uFEFFA", true},
      {"\xF0\x9F\x98\x80", u"", u"\U0001F600", true},
      {"\xC3" "A", u"", u"\u00C0", false},  // the 'A' is swallowed as a bad continuation
      {"a\x80" "b", u"", u"ab", false},
      {"\xE2\x82", u"", u"\u2080", false},  // cut short at the end
      {"\xF0\x80\x80\x80", u"", std::u16string(1, u'\0'), false},  // overlong four-byte form
  };
  for (const row& r : rows) {
    array<char16_t> out;
    for (char16_t c : r.prefix) out.push(c);
    EXPECT_EQ(utf8_decode(chars(r.bytes.data(), r.bytes.size()), out), r.ok) << r.bytes;
    EXPECT_EQ(std::u16string(out.head(), out.length()), r.expected) << r.bytes;
  }
  array<char16_t> out;
  EXPECT_FALSE(utf8_decode(chars("\x80" "abc"), out, true));
  EXPECT_EQ(out.length(), 0);
}

TEST(Utf8, EncodeAndAnsiConversions) {
  EXPECT_EQ(std::string(to_utf8(ustring(u"\U0001F600")).c_str()), "\xF0\x9F\x98\x80");
  char16_t lone[] = {0xD800};
  EXPECT_EQ(std::string(to_utf8(ustring(lone, 1)).c_str()), "\xED\xA0\x80");
  EXPECT_EQ(std::string(to_utf8(ustring(u"A"), true).c_str()), "\xEF\xBB\xBF" "A");
  // The ANSI code page is UTF-8 here; malformed input becomes U+FFFD as the system does.
  EXPECT_EQ(u(from_ansi(chars("na\xC3\xAFve"))), u"na\u00EFve");
  EXPECT_EQ(u(from_ansi(chars("a\xC3" "b"))), u"a\uFFFDb");
  EXPECT_EQ(u(from_ansi(chars("\xED\xA0\x80"))), u"\uFFFD");  // an encoded surrogate
  EXPECT_EQ(std::string(to_ansi(wchars(lone, 1)).c_str()), "\xEF\xBF\xBD");
  char16_t out[2];
  EXPECT_EQ(encode_utf16(0x1F600, out), 2);
  EXPECT_EQ(out[0], 0xD83D);
  EXPECT_EQ(out[1], 0xDE00);
  EXPECT_EQ(encode_utf16(0x10FFFF, out), 0);
}

TEST(Charset, DecodeAndEncodeByName) {
  ustring out;
  EXPECT_TRUE(decode_charset(chars("\xC0\xE1"), out, "Windows-1251"));
  EXPECT_EQ(u(out), u"\u0410\u0431");
  EXPECT_TRUE(decode_charset(chars("caf\xC3\xA9"), out, "utf-8"));
  EXPECT_EQ(u(out), u"caf\u00E9");
  array<char> bytes;
  EXPECT_TRUE(encode_charset(wchars(u"\u0410\u0431"), bytes, "koi8-r"));
  EXPECT_EQ(std::string(bytes.head(), bytes.length()), "\xE1\xC2");
  ustring untouched(u"keep");
  EXPECT_FALSE(decode_charset(chars("x"), untouched, "latin1"));
  EXPECT_FALSE(decode_charset(chars("x"), untouched, "system"));
  EXPECT_EQ(u(untouched), u"keep");
}

TEST(String, SecretWipeOnlyOnLastRelease) {
  using buffer = ustring::buffer;
  auto* b = static_cast<buffer*>(std::malloc(sizeof(buffer) + 4 * sizeof(char16_t)));
  new (&b->count) std::atomic<int32_t>(2);
  b->capacity = b->length = 4;
  std::u16string(u"word").copy(b->units, 4);
  // A non-final release leaves the text as it was.
  ustring::release_data(b, true);
  EXPECT_EQ(std::u16string(b->units, 4), u"word");
  // The final one frees the buffer; seen here through the public path.
  ustring secret(u"password");
  ustring copy = secret;
  secret.wipe_and_clear();
  EXPECT_EQ(u(copy), u"password");
  ustring::release_data(b, true);
}

TEST(String, CapitalizeAndUniqueId) {
  char16_t text[] = u"hello wORLD (x) \u00e9t\u00e9";
  capitalize(text, std::char_traits<char16_t>::length(text));
  EXPECT_EQ(std::u16string(text), u"Hello WORLD (X) \u00c9t\u00e9");
  string id = make_unique_id(), id2 = make_unique_id();
  EXPECT_GT(id.length(), 3);
  EXPECT_FALSE(id == id2);
  for (char c : id.view()) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
}

TEST(String, SharedAcrossThreads) {
  string base("shared text that is copied and dropped on many threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&base] {
      for (int i = 0; i < 10000; ++i) {
        string c = base;
        string d = c;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(base.share_count(), 1);
}

}  // namespace
}  // namespace tool
