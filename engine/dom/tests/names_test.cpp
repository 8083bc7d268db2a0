/*
 * Tests the engine's fixed name tables: tags, attributes, CSS properties, state names, mark names
 * and script constants. Built-in names have fixed ids and per-id data, some lookups ignore case,
 * and new names are appended after the built-ins. The tests rely on the tables being filled once,
 * at static initialization through names_init. They also rely on the order in which tests add
 * names.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/dom/names/attributes.h"
#include "engine/dom/names/css_properties.h"
#include "engine/dom/names/mark_names.h"
#include "engine/dom/names/names_init.h"
#include "engine/dom/names/script_constants.h"
#include "engine/dom/names/state_names.h"
#include "engine/dom/names/tags.h"
#include "engine/foundation/symbol.h"

namespace html {
namespace {

// The attribute atoms must be the first symbols of the process.
const bool names_ready = names_init(true);

TEST(TagNames, FixedIdsAnyCaseAndStoredLowerCase) {
  ASSERT_TRUE(names_ready);
  struct row { const char* name; int id; int display, parse, content; };
  // Lookups ignore case and ids are fixed, and each id carries a display, a parse and a
  // content-model code. The unknown-tag name maps to id 0.
  const row rows[] = {
      {"Div", 43, 2, 0, 0},     {"DIV", 43, 2, 0, 0},       {"div", 43, 2, 0, 0},
      {"_UNKNOWN", 0, 3, 0, 1}, {"br", 22, 1, 1, 5},        {"textarea", 27, 1, 2, 3},
      {"a", 59, 3, 0, 2},       {"hr", 50, 2, 1, 0},        {"canvas", 141, 2, 1, 0},
      {"script", 84, 8, 2, 3},  {"switch", 132, 1, 0, 0},   {"_total", 144, 3, 0, 0},
      {"_before", 33, 3, 0, 1}, {"source", 140, 8, 1, 3},   {"lineargradient", 137, 1, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(tag::tag_id(r.name, false), r.id);
    EXPECT_EQ(tag::tag_type(r.id), r.display);
    EXPECT_EQ(tag::parse_kind(r.id), r.parse);
    EXPECT_EQ(tag::content_model(r.id), r.content);
  }
  // Names come back in lower case.
  EXPECT_STREQ(tag::tag_name(43).c_str(), "div");
  EXPECT_STREQ(tag::tag_name(tag::t_unknown).c_str(), "_unknown");
  EXPECT_EQ(tag::t_div, 43);
  EXPECT_EQ(tag::t_switch, 132);
  EXPECT_EQ(tag::t_total, 144);
}

// This test expects 145 to be the first free id, so it relies on running before the tests below
// that add tag names.
TEST(TagNames, UnknownNamesAndOutOfRangeIds) {
  // Before any name is added, the first id past the table reads as the defaults.
  EXPECT_EQ(tag::tag_type(145), 3);
  EXPECT_EQ(tag::parse_kind(145), 0);
  EXPECT_EQ(tag::content_model(145), 0);
  EXPECT_STREQ(tag::tag_name(145).c_str(), "_unknown");
  EXPECT_EQ(tag::tag_id("my-widget", false), 0);
  // Adding with true appends a row at the first free id, stored in lower case, and later lookups
  // in any case find it.
  int added = tag::tag_id("My-Widget", true);
  EXPECT_EQ(added, 145);
  EXPECT_EQ(tag::tag_id("my-widget", true), added);
  EXPECT_EQ(tag::tag_id("MY-WIDGET", false), added);
  EXPECT_STREQ(tag::tag_name(added).c_str(), "my-widget");
  EXPECT_EQ(tag::tag_type(added), 0);  // a new row's fields are zero
  // Ids -1 and -2 read as id 0, while -3 and very large ids read as the out-of-table defaults.
  for (int id : {-1, -2}) {
    EXPECT_EQ(tag::tag_type(id), tag::tag_type(0));
    EXPECT_STREQ(tag::tag_name(id).c_str(), "_unknown");
  }
  for (int id : {-3, 1 << 30}) {
    EXPECT_EQ(tag::tag_type(id), 3);
    EXPECT_STREQ(tag::tag_name(id).c_str(), "_unknown");
  }
  // A null name of length 0 gives id 0.
  EXPECT_EQ(tag::tag_id(nullptr, 0, false), 0);
}

TEST(TagNames, RegisterReplacesOnlyTheStyleOfAKnownName) {
  tool::handle<tool::resource> style(new tool::resource());
  // Registering a known name returns false but still attaches the default style.
  EXPECT_FALSE(tag::register_tag("P", 8, 2, 3, style));
  EXPECT_EQ(tag::tag_type(tag::t_p), 2);
  EXPECT_EQ(tag::default_style(tag::t_p, true), style);
  EXPECT_TRUE(tag::default_style(tag::t_span, true).is_null());
  // A new name returns true and takes the given type.
  EXPECT_TRUE(tag::register_tag("x-panel", 2, 0, 0, {}));
  int id = tag::tag_id("x-panel", false);
  EXPECT_EQ(tag::tag_type(id), 2);
  // Dropping the defaults releases the table's references, leaving the test's handle as the only
  // one.
  tag::drop_default_styles();
  EXPECT_TRUE(tag::default_style(tag::t_p, true).is_null());
  EXPECT_EQ(style->ref_count(), 1);
}

TEST(TagNames, InlineTagsAndPseudoElementFlags) {
  // inline_tags fills a sorted id list, which includes span and b but not a or div.
  tool::array<int> ids;
  tag::inline_tags(ids);
  std::set<int> set(ids.begin(), ids.end());
  EXPECT_TRUE(set.count(tag::t_span));
  EXPECT_TRUE(set.count(tag::t_b));
  EXPECT_FALSE(set.count(tag::t_a));
  EXPECT_FALSE(set.count(tag::t_div));
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  // Ids 33 and 36 have pseudo-element flags, and id 37 has none.
  EXPECT_EQ(tag::pseudo_element_flag(33), 0x10000u);
  EXPECT_EQ(tag::pseudo_element_flag(36), 0x80000u);
  EXPECT_EQ(tag::pseudo_element_flag(37), 0u);
}

TEST(AttributeNames, AtomsAreFixedWhateverIsInternedLater) {
  // Interning another symbol first must not shift any attribute atom.
  tool::symbol_table::intern("some-later-name");
  struct row { const char* name; int atom; };
  const row rows[] = {{"UNKNOWN", 0}, {"class", 1}, {"CLASS", 1}, {"id", 4},
                      {"value", 30}, {"aria-label", 77}, {"fill", 95},
                      {"stroke-opacity", 105}, {"window-state", 124}};
  // Unknown names give atom 0, and lookups ignore case.
  for (const row& r : rows) EXPECT_EQ(attr::atom_of(r.name), r.atom) << r.name;
  EXPECT_EQ(attr::a_window_state, 124);
  EXPECT_STREQ(attr::name_of(attr::a_contenteditable).c_str(), "contenteditable");
  EXPECT_STREQ(attr::name_of(-1).c_str(), "UNKNOWN");
  // A name outside the table is interned at or beyond the built-in count.
  EXPECT_GE(attr::atom_of("data-custom"), attr::builtin_count);
  const char16_t wide[] = u"Title";
  // A UTF-16 lookup works on a slice of five units.
  EXPECT_EQ(attr::atom_of(tool::wchars(wide, 5)), attr::a_title);
  EXPECT_TRUE(names_init(true));  // a second fill is a no-op
  EXPECT_EQ(attr::atom_of("class"), 1);
}

TEST(CssPropertyNames, IdsChangeClassesAndCaseSensitivity) {
  struct row { const char* name; int id; int change_class; };
  // Each row checks the lookup, the change class and the name, in both directions.
  const row rows[] = {
      {"direction", 0, 4},  {"color", 5, 1},          {"letter-spacing", 15, 3},
      {"text-indent", 23, 4}, {"border-bottom-width", 74, 4}, {"border-left-width", 80, 3},
      {"border-top-width", 89, 3}, {"opacity", 128, 1}, {"flow", 172, 4},
      {"hover-on!", 223, 1}, {"zoom", 248, 4},        {"border-spacing-y", 127, 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(style_prop::lookup(r.name), r.id);
    EXPECT_EQ(style_prop::change_class(r.id), r.change_class);
    EXPECT_STREQ(style_prop::name_of(r.id).c_str(), r.name);
  }
  // Over all built-ins the test expects 48 properties of change class 4 and 32 of change class 3.
  int fours = 0, threes = 0;
  for (int id = 0; id < style_prop::builtin_count; ++id) {
    fours += style_prop::change_class(id) == 4;
    threes += style_prop::change_class(id) == 3;
  }
  EXPECT_EQ(fours, 48);
  EXPECT_EQ(threes, 32);
  // Property lookup is case-sensitive, so "Color" is not found, and lookup never adds a name.
  EXPECT_EQ(style_prop::lookup("Color"), -1);
  int before = style_prop::count();
  EXPECT_EQ(style_prop::lookup("Color"), -1);
  EXPECT_EQ(style_prop::count(), before);  // lookup adds nothing
  // id_by_name appends at count() and returns the same id on later calls. A new property has
  // change class 0 until register_css_name gives it one.
  int added = style_prop::id_by_name("--my-var");
  EXPECT_EQ(added, before);
  EXPECT_EQ(style_prop::id_by_name("--my-var"), added);
  EXPECT_EQ(style_prop::change_class(added), 0);
  EXPECT_EQ(register_css_name("--my-var", 3), added);
  EXPECT_EQ(style_prop::change_class(added), 3);
  // Out-of-range ids have change class 0 and are named as id 0, "direction".
  EXPECT_EQ(style_prop::change_class(-1), 0);
  EXPECT_EQ(style_prop::change_class(1 << 20), 0);
  EXPECT_STREQ(style_prop::name_of(1 << 20).c_str(), "direction");
  EXPECT_STREQ(style_prop::name_of(-5).c_str(), "direction");
}

TEST(CssPropertyNames, ShorthandLonghands) {
  // Turns a shorthand's longhand ids into names, in table order.
  auto names = [](int id) {
    std::vector<std::string> out;
    for (int p : style_prop::longhands(id)) out.push_back(style_prop::name_of(p).c_str());
    return out;
  };
  // font lists font-size, line-height and color. border-radius and border have eight longhands
  // each, and color and border-style have none.
  EXPECT_EQ(names(style_prop::p_font),
            (std::vector<std::string>{"font-size", "line-height", "color"}));
  EXPECT_EQ(names(style_prop::p_border_top),
            (std::vector<std::string>{"border-top-color", "border-top-width"}));
  EXPECT_EQ(style_prop::longhands(style_prop::p_border_radius).size(), 8u);
  EXPECT_EQ(style_prop::longhands(style_prop::p_border).size(), 8u);
  EXPECT_TRUE(style_prop::longhands(style_prop::p_color).empty());
  EXPECT_TRUE(style_prop::longhands(style_prop::p_border_style).empty());
}

// Four threads add the same 300 names in the same order. Every thread must receive identical ids,
// so the tables must give one id per name however the threads interleave.
TEST(NameTables, ConcurrentAdditionsAgree) {
  std::vector<std::thread> threads;
  std::vector<std::vector<int>> tags(4), props(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &tags, &props] {
      for (int i = 0; i < 300; ++i) {
        std::string n = "x-conc-" + std::to_string(i);
        tags[t].push_back(tag::tag_id(n.c_str(), int(n.size()), true));
        props[t].push_back(style_prop::id_by_name(n.c_str()));
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 1; t < 4; ++t) {
    EXPECT_EQ(tags[t], tags[0]);
    EXPECT_EQ(props[t], props[0]);
  }
}

TEST(OtherNameLists, StatesMarksAndScriptConstants) {
  auto states = state_names();
  // There are 61 state names, from "active" to "window-root".
  ASSERT_EQ(states.size(), 61u);
  EXPECT_STREQ(states[0], "active");
  EXPECT_STREQ(states[34], "nth-last-child");
  EXPECT_STREQ(states[60], "window-root");

  // find_bit only looks a name up. bit_of assigns a nonzero bit on first use and returns the same
  // bit again.
  EXPECT_EQ(mark_names::find_bit("misspell"), 0);
  uint16_t first = mark_names::bit_of("misspell");
  EXPECT_NE(first, 0);
  EXPECT_EQ(mark_names::bit_of("misspell"), first);
  // misspell took the first of sixteen bits, so mark-0 to mark-14 take the rest and mark-15 onward
  // get 0.
  for (int i = 0; i < 20; ++i) mark_names::bit_of(("mark-" + std::to_string(i)).c_str());
  EXPECT_EQ(mark_names::bit_of("mark-19"), 0);  // past the sixteenth name

  // The constant lists hold name and value pairs, and the filter list starts with the value -1.
  auto window = window_state_constants();
  ASSERT_EQ(window.size(), 10u);
  EXPECT_STREQ(window[6].name, "FRAME_WINDOW");
  EXPECT_EQ(window[6].value, 5);
  auto filter = node_filter_constants();
  ASSERT_EQ(filter.size(), 14u);
  EXPECT_EQ(filter[0].value, -1);
  EXPECT_STREQ(filter[3].name, "SHOW_ENTITY_REFERENCE");
  EXPECT_EQ(filter[3].value, 8);
}

}  // namespace
}  // namespace html
