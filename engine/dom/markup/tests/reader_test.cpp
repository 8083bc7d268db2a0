/*
 * Checks what markup_reader builds from markup: each case is read to the end and its start, end,
 * text and comment items are written as one line, which is compared with the expected line. The
 * reader sits on top of markup_scanner, so these cases show what the reader adds to the tokens:
 * merged class values, resolved duplicate attributes, end items for void and self-closed elements,
 * and raw-text content. Every test needs the names set up, and debug output is captured for the
 * whole test so that messages can be checked too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/markup/markup_reader.h"
#include "engine/dom/markup/tests/token_dump.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/names/names_init.h"
#include "engine/dom/names/tags.h"
#include "engine/view/debug/debug_output.h"

namespace html {
namespace {

using testing::printable;

class MarkupReader : public ::testing::Test {
protected:
  // The name tables must be ready before any tag or attribute name is looked up, so a failure
  // stops the test at once.
  void SetUp() override {
    ASSERT_TRUE(names_init(true));
    // Each diagnostic is kept as "channel/level text". The handler that was active before is saved
    // so that TearDown can put it back.
    previous_ = set_debug_output([this](int channel, int level, const tool::string& text) {
      diagnostics_.push_back(std::to_string(channel) + "/" + std::to_string(level) + " " + text.c_str());
    });
  }
  void TearDown() override { set_debug_output(previous_); }

  // Every item, separated by spaces: start(tag name=value ... [/]), end(tag), text"...",
  // comment"...".
  static std::string items(const std::string& markup) {
    istream in(tool::chars(markup.data(), markup.size()), "file:///page.htm");
    // The reader gets no entity resolver and a declaration handler that ignores what it is given.
    // The test in the dialect cases shows that an ENTITY declaration is then consumed and builds
    // no item.
    markup_reader reader(in, nullptr, [](tool::chars, tool::wchars) {});
    std::string out;
    int kind = -1;
    // The guard stops the loop after 1000 items, so a reader that never reports the end makes the
    // test fail instead of hanging.
    for (int guard = 0; guard < 1000 && reader.next(kind); ++guard) {
      if (!out.empty()) out += ' ';
      switch (kind) {
        case markup_reader::item_start_element:
          out += "start(" + std::string(tag::tag_name(reader.tag_id()).c_str());
          for (int i = 0; i < reader.attributes().count(); ++i) {
            const markup_attribute& a = reader.attributes().at(i);
            out += " " + std::string(attr::name_of(a.atom).c_str()) + "=" + printable(a.value);
          }
          // A self-closed tag is marked with " /)". Its end item still comes next, as the void and
          // "<p/>" cases show.
          out += reader.self_closing() ? " /)" : ")";
          break;
        case markup_reader::item_end_element:
          out += "end(" + std::string(tag::tag_name(reader.tag_id()).c_str()) + ")";
          break;
        case markup_reader::item_text: out += "text\"" + printable(reader.text()) + "\""; break;
        case markup_reader::item_comment: out += "comment\"" + printable(reader.text()) + "\""; break;
      }
    }
    // Once next has returned false, a further call must also return false.
    EXPECT_FALSE(reader.next(kind)) << "the end stays the end";
    return out;
  }

  std::vector<std::string> diagnostics_;
  debug_output previous_;
};

struct item_case {
  std::string markup;
  std::string items;
};

// Class values from a shorthand and from repeated class attributes are joined with single spaces.
// A repeated attribute name matches whatever its case, and the later value wins, as in "<a HREF=1
// href=2>". Cut-off tags build nothing at all.
TEST_F(MarkupReader, ItemsOfTheDialect) {
  const item_case cases[] = {
    {"a < b", "text\"a \" text\"<\" text\" b\""},
    {"AT&T<b>x</b>", "text\"AT&T\" start(b) text\"x\" end(b)"},
    {"<div#main.a.b|x>", "start(div id=main class=a b type=x)"},
    {"<div class=a .b class=c>", "start(div class=a b c)"},
    {"<a HREF=1 href=2>", "start(a href=2)"},
    {"<input(user) value=1/>", "start(input name=user value=1 /) end(input)"},
    {"<(user.name)>", "start(output name=user.name)"},
    // Void elements.
    {"<br>x", "start(br) end(br) text\"x\""},
    {"<br/>", "start(br /) end(br)"},
    {"<img src=x>t", "start(img src=x) end(img) text\"t\""},
    {"<p/>", "start(p /) end(p)"},
    // Raw-text elements.
    {"<style>p { color: red }</STYLE>", "start(style) text\"p { color: red }\" end(style)"},
    {"<style><![CDATA[</style>]]></style>", "start(style) text\"</style>\" end(style)"},
    {"<script>if (a<b) x='</p>';</script>", "start(script) text\"if (a<b) x='</p>';\" end(script)"},
    {"<textarea>a<b>&amp;</textarea>", "start(textarea) text\"a<b>&amp;\" end(textarea)"},
    {"<style/>", "start(style /) end(style)"},
    {"<style>cut", "start(style)"},
    // What builds nothing.
    {"<div", ""},
    {"<a href='x", ""},
    {"<!DOCTYPE html><?pi?><![CDATA[x]]><!ENTITY e 'v'>", ""},
    {"</ p>", "text\"p>\""},
    {"<!-- c -->", "comment\" c \""},
    // Character references in text and attribute values.
    {"<p title='a&lt;b'>&euro;&#x41;</p>", "start(p title=a<b) text\"\\u20ACA\" end(p)"},
    // New tag names get rows of their own.
    {"<Foo-Bar></FOO-BAR>", "start(foo-bar) end(foo-bar)"},
  };
  for (const auto& c : cases) EXPECT_EQ(items(c.markup), c.items) << c.markup;
  // None of these cases may write a diagnostic.
  EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(MarkupReader, StartTagLineAndSelection) {
  // The bytes C2 86 encode U+0086, which the scanner removes from the text and reports as a
  // selection start.
  std::string markup = "<a>\n<b\n x=1>y\xC2\x86z";
  istream in(tool::chars(markup.data(), markup.size()), "");
  markup_reader reader(in, nullptr, nullptr);
  int kind;
  ASSERT_TRUE(reader.next(kind));
  EXPECT_EQ(reader.line(), 1);
  ASSERT_TRUE(reader.next(kind));  // the line feed
  ASSERT_TRUE(reader.next(kind));
  ASSERT_EQ(kind, markup_reader::item_start_element);
  EXPECT_EQ(reader.line(), 3);
  ASSERT_TRUE(reader.next(kind));
  ASSERT_EQ(kind, markup_reader::item_text);
  EXPECT_EQ(printable(reader.text()), "yz");
  // The marker stood between 'y' and 'z', so the offset into the text "yz" is 1.
  EXPECT_EQ(reader.scanner().take_text_selection_start(), 1);
}

}  // namespace
}  // namespace html
