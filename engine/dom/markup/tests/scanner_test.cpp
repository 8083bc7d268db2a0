/*
 * Tests markup_scanner on its own, through dump_tokens, which turns every token of a string into
 * one readable line. The cases cover tags and their shorthands, attributes, sections, character
 * references, word mode, ENTITY declarations, selection markers, raw text, name length limits and
 * token hooks. A test builds its own scanner directly when it needs calls that dump_tokens does
 * not make, such as scan_raw_text or the selection queries.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/dom/markup/entity_decoder.h"
#include "engine/dom/markup/markup_scanner.h"
#include "engine/dom/markup/tests/token_dump.h"

namespace html {
namespace {

using testing::dump_tokens;
using testing::printable;

struct token_case {
  std::string markup;
  std::string tokens;
};

TEST(MarkupScanner, TokensOfTheDialect) {
  const token_case cases[] = {
    // Text and a '<' that opens nothing.
    {"a < b", "text\"a \" text\"<\" text\" b\""},
    {"<1a>", "text\"<\" text\"1a>\""},
    // A reference ended by '<' keeps the start tag after it.
    {"AT&T<b>x</b>", "text\"AT&T\" tag(b) > text\"x\" end(b)"},
    // Attribute shorthands and the output shorthand.
    {"<div#main.a.b|x>", "tag(div) id=main class=a class=b type=x >"},
    {"<p !radio>", "tag(p) type=radio >"},
    {"<input(user) value=1/>", "tag(input) name=user value=1 />"},
    {"<x (a(b)c)>", "tag(x) name=a(b)c >"},
    {"<(user.name)>", "tag(output) name=user.name >"},
    {"<a b.c>", "tag(a) b= class=c >"},
    // Plain attributes.
    {"<a href=/x>", "tag(a) href=/x >"},
    {"<a href=a/b>", "tag(a) href=a error b= >"},
    {"<a b c = 'd' e=\"f&amp;g\" f=>", "tag(a) b= c=d e=f&g f= >"},
    {"<p title=AT&T>", "tag(p) title=AT&T >"},
    {"<p title=\"AT&T\">", "tag(p) title=AT&T >"},
    {"<my-el:x_1>", "tag(my-el:x_1) >"},
    // Cut-off and broken tags.
    {"<div", "error"},
    {"<a href='x", "tag(a) error"},
    {"</ p>", "error text\"p>\""},
    {"</p >", "error text\">\""},
    // Sections.
    {"<!-- hi -->x", "comment\" hi \" text\"x\""},
    {"<!---->", "comment\"\""},
    {"<![CDATA[<b>&amp;]]>", "cdata\"<b>&amp;\""},
    {"<?xml v?>", "pi\"xml v\""},
    {"<!doctype html>", "doctype\" html\""},
    {"<!-- cut", ""},
    // Character references in text.
    {"a&lt;b&gt;c", "text\"a<b>c\""},
    {"x&#65;&#x41;&#X41;", "text\"xAA&#X41;\""},
    {"&#128;&#150;&a;&;&nbsp;", "text\"&#128;\\u2013??\\u00A0\""},
    {"&#128512;", "text\"\\uD83D\\uDE00\""},
    {"a&#1114112;b", "text\"ab\""},
    {"a&", "text\"a&\""},
    {"a&bc", "text\"a&bc\""},
    {"a&b c", "text\"a&b c\""},
    {"&nosuch;", "text\"&nosuch;\""},
    // Tag names in other scripts stay themselves.
    {"<\xD1\x81>", "tag(\xD1\x81) >"},
  };
  // Each case names its markup, so a failing case can be found among the others.
  for (const auto& c : cases) EXPECT_EQ(dump_tokens(c.markup), c.tokens) << c.markup;
}

// In word mode, text comes out as separate word and space tokens, and a run of several spaces
// stays one token. References are decoded inside words: "two&amp;" becomes the word "two&".
TEST(MarkupScanner, WordMode) {
  EXPECT_EQ(dump_tokens("one  two&amp;<b>", true), "word\"one\" space\"  \" word\"two&\" tag(b) >");
  EXPECT_EQ(dump_tokens(" \t", true), "space\" \\u0009\"");
}

TEST(MarkupScanner, EntityDeclarations) {
  std::map<std::string, std::u16string> declared;
  // Records each declaration under its name. A repeated name replaces the earlier value.
  auto declare = [&](tool::chars name, tool::wchars value) {
    declared[std::string(name.start, name.length)] = std::u16string(value.start, value.length);
  };
  auto lookup = [&](tool::chars name, tool::ustring& text) {
    auto it = declared.find(std::string(name.start, name.length));
    if (it == declared.end()) return false;
    text = tool::ustring(it->second.data(), it->second.size());
    return true;
  };
  // The resolver answers from the declared map. The case with "amp" shows that built-in names are
  // resolved first, whatever a document declares.
  auto resolver = make_entity_resolver(lookup);
  const token_case cases[] = {
    {"<!ENTITY co \"Tarn&amp;wick\">&co;", "entity text\"Tarn&wick\""},
    {"<!entity co 'x' >[&co;]", "entity text\"[x]\""},
    {"<!ENTITY caf\xC3\xA9 'y'>&caf\xC3\xA9;", "entity text\"y\""},
    {"<!ENTITY >", "text\"<!ENTITY >\""},
    {"<!ENTITY x y>", "text\"<!ENTITY xy\" text\">\""},
    {"<!ENTITY x \"a>b\">", "text\"<!ENTITY x \"a>\" text\"b\">\""},
    {"<!ENTITY x \"v\" z>", "text\"<!ENTITY x vz\" text\">\""},
    {"<!ENTITY x \"v", "text\"<!ENTITY x v\""},
    // A document cannot redefine a built-in name.
    {"<!ENTITY amp \"X\">&amp;", "entity text\"&\""},
  };
  for (const auto& c : cases) {
    // The map is emptied before each case, so no case sees a declaration made by an earlier one.
    declared.clear();
    EXPECT_EQ(dump_tokens(c.markup, false, resolver, declare), c.tokens) << c.markup;
  }
  // Without a declaration handler the declaration is an ordinary (odd) tag.
  EXPECT_EQ(dump_tokens("<!ENTITY x>"), "tag(!ENTITY) x= >");
}

TEST(MarkupScanner, SelectionMarkersAreRemovedAndReported) {
  // U+0086 (C2 86) marks a selection start and U+0087 (C2 87) marks a selection end. The second
  // U+0086 sits inside the tag "<b>".
  std::string markup = "ab\xC2\x86" "c\xC2\x87<b\xC2\x86>";
  istream in(tool::chars(markup.data(), markup.size()), "");
  markup_scanner scanner(in, nullptr, nullptr);
  ASSERT_EQ(scanner.next_token(), markup_scanner::tt_text);
  EXPECT_EQ(printable(scanner.value()), "abc");
  // Both offsets count units of the returned text "abc": the start marker came after "ab" and the
  // end marker after "c".
  EXPECT_EQ(scanner.take_text_selection_start(), 2);
  EXPECT_EQ(scanner.take_text_selection_end(), 3);
  // Each take clears the value it returns. A second call gives unset_offset, and a marker inside a
  // tag is reported only once.
  EXPECT_EQ(scanner.take_text_selection_start(), markup_scanner::unset_offset);
  EXPECT_FALSE(scanner.take_selection_start());
  ASSERT_EQ(scanner.next_token(), markup_scanner::tt_tag_start);
  EXPECT_STREQ(scanner.tag_name(), "b");
  EXPECT_TRUE(scanner.take_selection_start());
  EXPECT_FALSE(scanner.take_selection_start());
}

TEST(MarkupScanner, RawText) {
  struct raw_case {
    std::string markup;
    bool found;
    std::string content;
    std::string after;
  };
  const raw_case cases[] = {
    {"<style>p { color: red }</STYLE>x", true, "p { color: red }", "text\"x\""},
    {"<style><![CDATA[a</style>b]]>c</style>", true, "a</style>bc", ""},
    {"<style>a &amp; <b></style>", true, "a &amp; <b>", ""},
    {"<style>abc</styl", false, "", ""},
  };
  for (const auto& c : cases) {
    istream in(tool::chars(c.markup.data(), c.markup.size()), "");
    markup_scanner scanner(in, nullptr, nullptr);
    ASSERT_EQ(scanner.next_token(), markup_scanner::tt_tag_start);
    ASSERT_EQ(scanner.next_token(), markup_scanner::tt_tag_end);
    // scan_raw_text runs only after the '>' of the start tag has been read. It returns false when
    // the input ends before the end tag.
    ASSERT_EQ(scanner.scan_raw_text(u"</style>"), c.found) << c.markup;
    if (!c.found) continue;
    EXPECT_EQ(printable(scanner.value()), c.content) << c.markup;
    std::string rest;
    while (scanner.next_token() == markup_scanner::tt_text) rest += "text\"" + printable(scanner.value()) + "\"";
    EXPECT_EQ(rest, c.after) << c.markup;
  }
}

TEST(MarkupScanner, LongNamesAreCut) {
  std::string name(300, 'q');
  // The 300-unit tag name and attribute name are each cut to 255 units.
  std::string dumped = dump_tokens("<" + name + " " + name + "=1>");
  std::string cut(255, 'q');
  EXPECT_EQ(dumped, "tag(" + cut + ") " + cut + "=1 >");
  // Shorthand values longer than 255 units are refused.
  EXPECT_EQ(dump_tokens("<p #" + name + ">").substr(0, 14), "tag(p) error q");
}

TEST(MarkupScanner, TokenHooks) {
  std::string markup = "<a b=1>t";
  istream in(tool::chars(markup.data(), markup.size()), "");
  markup_scanner scanner(in, nullptr, nullptr);
  std::string calls;
  // Each hook call appends 's' or 'e' and the value it was given. This records the order in which
  // the scanner starts and ends tokens.
  scanner.token_start_hook = [&](int v) { calls += "s" + std::to_string(v) + " "; };
  scanner.token_end_hook = [&](int v) { calls += "e" + std::to_string(v) + " "; };
  while (scanner.next_token() != markup_scanner::tt_end_of_input) {
  }
  // The tag name and the '>' after the attribute value were pushed back.
  EXPECT_EQ(calls, "s-1 e-1 s-1 e-1 s-1 e0 e0 e0 ");
}

}  // namespace
}  // namespace html
