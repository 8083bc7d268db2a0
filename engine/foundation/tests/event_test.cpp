/*
 * Checks the event layer: the table that maps group, code and reason to names, the parsing of name
 * strings such as "exec:copy" or "~click.ns" back into group, code, phase and namespace, and the
 * per-kind records built on the event base. Most tests build records with null targets and compare
 * names, type identity, cloned copies and bubbling flags. The copy test sets the process-wide
 * keyboard state and resets it to zero at its end, because new records pick that state up when
 * they are built. The proxy test covers both orders in which a record and its proxy can be
 * destroyed.
 */
#include <gtest/gtest.h>

#include "engine/foundation/event_behavior.h"
#include "engine/foundation/event_exchange.h"
#include "engine/foundation/event_input.h"
#include "engine/foundation/value_bodies.h"
#include "engine/foundation/tests/fake_element.h"

namespace html {
namespace {

using testing::fake_element;

// Converts the engine's UTF-16 string to std::u16string so EXPECT_EQ can compare it with char16_t
// literals; copying by size keeps any embedded zero units.
std::u16string text(const tool::ustring& s) { return std::u16string(s.c_str(), s.size()); }

TEST(EventNames, TableHas94RowsAndFirstRowWins) {
  EXPECT_EQ(event_name_table().size(), 94u);
  struct row {
    uint32_t group;
    int code;
    int reason;
    const char16_t* name;
  };
  // A reason of -1 in a row means the lookup ignores it. Code 160 shows the reason choosing among
  // three names: 1 gives animationstart, 2 animationloop and -2 animationend. Group_mouse code 255
  // and group_behavior_event code 0 both name "click". An unknown behavior code such as 999, and a
  // gesture code, give an empty string rather than failing.
  const row cases[] = {
      {group_mouse, 6, -1, u"wheel"},            {group_mouse, 5, -1, u"dblclick"},
      {group_mouse, 255, -1, u"click"},          {group_behavior_event, 0, -1, u"click"},
      {group_behavior_event, 193, -1, u"closerequest"}, {group_behavior_event, 194, -1, u"close"},
      {group_behavior_event, 195, -1, u"ready"}, {group_behavior_event, 209, -1, u"ready"},
      {group_behavior_event, 160, 1, u"animationstart"}, {group_behavior_event, 160, 2, u"animationloop"},
      {group_behavior_event, 160, -2, u"animationend"},  {group_behavior_event, 161, -1, u"transitionend"},
      {group_exchange, 7, -1, u"dragaccept"},    {group_focus, 3, -1, u"blur"},
      {group_key, 4, -1, u"compositionend"},     {group_scroll, 12, -1, u"scrollanimationend"},
      {group_behavior_event, 999, -1, u""},      {group_gesture, 0, -1, u""},
  };
  // The streamed code labels the failing row.
  for (const row& c : cases) EXPECT_EQ(text(event_name_of(c.group, c.code, c.reason)), c.name) << c.code;
}

TEST(EventNames, ParsingNames) {
  struct row {
    const char16_t* input;
    int group, code, reason;
    bool sinking;
    const char16_t* name;
    const char16_t* ns;
  };
  // The prefixes exec:, check: and query: all map to group_command, with code 1 for exec: and 0
  // for the other two, and the text after the colon becomes the name. An unknown name falls back
  // to a behavior event with code 0xF0, keeping the name and moving the part after the dot into
  // ns. A leading ~ or ^ sets sinking. Known names such as "animationloop" resolve to their code
  // and reason and leave name empty. The empty string gives the same custom code as an unknown
  // name.
  const row cases[] = {
      {u"exec:copy", int(group_command), 1, -1, false, u"copy", u""},
      {u"check:paste", int(group_command), 0, -1, false, u"paste", u""},
      {u"query:undo", int(group_command), 0, -1, false, u"undo", u""},
      {u"myevent.x", int(group_behavior_event), 0xF0, -1, false, u"myevent", u"x"},
      {u"~click.ns", int(group_mouse), 255, -1, true, u"", u"ns"},
      {u"^keydown", int(group_key), 0, -1, true, u"", u""},
      {u"animationloop", int(group_behavior_event), 160, 2, false, u"", u""},
      {u"unloadequest", int(group_behavior_event), 193, -1, false, u"", u""},
      {u"", int(group_behavior_event), 0xF0, -1, false, u"", u""},
  };
  for (const row& c : cases) {
    parsed_event_name p = parse_event_name(tool::wchars::from_cstr(c.input));
    std::u16string in(c.input);
    // Only this check carries the input, narrowed unit by unit, which reads correctly for these
    // ASCII inputs.
    EXPECT_EQ(p.group, c.group) << std::string(in.begin(), in.end());
    EXPECT_EQ(p.code, c.code);
    EXPECT_EQ(p.reason, c.reason);
    EXPECT_EQ(p.sinking, c.sinking);
    EXPECT_EQ(text(p.name), c.name);
    EXPECT_EQ(text(p.ns), c.ns);
  }
  // Building a behavior event from a name string runs the same parse: get_name returns the bare
  // name, and get_full_name puts the namespace back after a dot.
  event_behavior custom(nullptr, nullptr, u"myevent.x");
  EXPECT_EQ(custom.get_code(), 0xF0u);
  EXPECT_EQ(text(custom.get_name()), u"myevent");
  EXPECT_EQ(text(custom.get_full_name()), u"myevent.x");
}

TEST(EventKinds, EveryKindNamesItsGroupAndType) {
  tool::handle<exchange_data> item(new exchange_data());
  event_mouse mouse(nullptr, 2, {1, 2}, 0, 0);
  event_key key(nullptr, 0, 65, 0);
  event_focus focus(nullptr, 2, 7);
  event_scroll scroll(nullptr, 6, 40, true, 1, 3);
  event_gesture gesture(nullptr, 0, {}, 0);
  event_behavior behavior(nullptr, nullptr, 23, 0);
  event_primitive primitive(nullptr, nullptr, 23, 0);
  event_command command(nullptr, nullptr);
  // The exchange item is held by a handle so it outlives the event that points at it.
  event_exchange exchange(nullptr, 3, nullptr, {}, 0, item.ptr());
  struct row {
    const event* e;
    uint32_t group;
    const char* type;
    const char16_t* name;
  };
  // Each kind must report event::class_id as an ancestor as well as its own type_id, and its clone
  // must keep the dynamic type and the full code word. event_primitive reports the type name
  // "event_behavior". A command with no command text names itself "check:" with nothing after the
  // prefix, and behavior code 23 reads as "change".
  const row cases[] = {
      {&mouse, group_mouse, "event_mouse", u"mousemove"},   {&key, group_key, "event_key", u"keydown"},
      {&focus, group_focus, "event_focus", u"focus"},       {&scroll, group_scroll, "event_scroll", u"scroll"},
      {&gesture, group_gesture, "event_gesture", u""},      {&behavior, group_behavior_event, "event_behavior", u"change"},
      {&primitive, group_behavior_event, "event_behavior", u"change"},
      {&command, group_command, "event_command", u"check:"}, {&exchange, group_exchange, "event_exchange", u"drop"},
  };
  for (const row& c : cases) {
    EXPECT_EQ(c.e->get_group(), c.group) << c.type;
    EXPECT_EQ(c.e->type_name(), c.type);
    EXPECT_TRUE(c.e->is_of_type(event::class_id())) << c.type;
    EXPECT_TRUE(c.e->is_of_type(c.e->type_id())) << c.type;
    EXPECT_EQ(text(c.e->get_name()), c.name) << c.type;
    tool::handle<event> copy(c.e->clone());
    ASSERT_TRUE(copy) << c.type;
    EXPECT_EQ(copy->type_id(), c.e->type_id());
    EXPECT_EQ(copy->get_code_word(), c.e->get_code_word());
  }
  EXPECT_FALSE(mouse.is_of_type(event_key::class_id()));
  // The scroll record returns 40 as its position and 3 as its reason, and it does not bubble;
  // focus returns the last constructor argument as its reason.
  EXPECT_EQ(scroll.get_scroll_position(), 40);
  EXPECT_EQ(scroll.get_reason(), 3);
  EXPECT_FALSE(scroll.get_bubbles());
  EXPECT_EQ(focus.get_reason(), 7);
}

TEST(EventKinds, ButtonsWheelAndBubbling) {
  // A buttons mask of 0x6 yields button number 2, and an empty mask yields 0. Wheel and key
  // records report unset_number instead.
  event_mouse down(nullptr, 4, {}, 0x6, 0);
  EXPECT_EQ(down.get_button_number(), 2u);
  event_mouse none(nullptr, 4, {}, 0, 0);
  EXPECT_EQ(none.get_button_number(), 0u);
  // The low 16 bits 0xFF88, read as a signed value, are -120, which the wheel record reports as a
  // delta of -1.0.
  event_mouse wheel(nullptr, 6, {}, 0xFF88, 0);
  EXPECT_FLOAT_EQ(wheel.get_wheel_delta(), -1.0f);
  EXPECT_EQ(wheel.get_button_number(), unset_number);
  event_key key(nullptr, 0, 13, 0);
  EXPECT_EQ(key.get_button_number(), unset_number);

  // Behavior codes 30 and 31 start without bubbling, while code 23 bubbles.
  event_behavior load(nullptr, nullptr, 30, 0), error(nullptr, nullptr, 31, 0), change(nullptr, nullptr, 23, 0);
  EXPECT_FALSE(load.get_bubbles());
  EXPECT_FALSE(error.get_bubbles());
  EXPECT_TRUE(change.get_bubbles());
  load.set_bubbles(0x101);  // only the low byte counts
  EXPECT_TRUE(load.get_bubbles());
  change.set_bubbles(0);
  EXPECT_FALSE(change.get_bubbles());
}

TEST(EventKinds, FullNamesAndCommandNames) {
  // With event_sinking set on code 0, the full name gains a ~ prefix, and a namespace is added
  // after a dot.
  event_behavior click(nullptr, nullptr, event_sinking | 0, 0);
  EXPECT_EQ(text(click.get_full_name()), u"~click");
  click.ns = u"ns";
  EXPECT_EQ(text(click.get_full_name()), u"~click.ns");
  event_command command(nullptr, nullptr);
  command.command = u"copy";
  // A command's prefix follows its code: 0 gives check:, 1 gives exec:, and 2 gives an empty name.
  EXPECT_EQ(text(command.get_name()), u"check:copy");
  command.code = 1;
  EXPECT_EQ(text(command.get_name()), u"exec:copy");
  command.code = 2;
  EXPECT_EQ(text(command.get_name()), u"");
  // set_value stores what get_result returns, and get_command still returns the bare command text.
  command.set_value(tool::value::make_int(5));
  EXPECT_EQ(command.get_result().get_int(), 5);
  EXPECT_EQ(text(command.get_command()), u"copy");
}

TEST(EventKinds, CopiesKeepWhatTheyShouldAndNoMore) {
  std::vector<std::string> journal;
  tool::handle<fake_element> a(new fake_element("a", nullptr, nullptr, &journal));
  // This is set before m is built. m passes its own keyboard state 0x2, and that explicit value is
  // what the clone keeps.
  set_current_keyboard_state(0x4);
  event_mouse m(a.ptr(), 3, {5, 6}, 1, 0x2);
  m.view_pos = {50, 60};
  m.cursor = gool::cursor::stock(2);
  m.dragging = a.ptr();
  m.dragging_mode = 3;
  m.is_on_icon = 1;
  m.ns = u"x";
  m.extra = new fake_element("extra", nullptr, nullptr, nullptr);
  m.set_data(tool::value::make_int(9));
  // The clone keeps target, both positions, buttons, keyboard state, data and namespace. It drops
  // cursor, dragging element, dragging mode, icon flag and extra.
  tool::handle<event> copy(m.clone());
  auto* mc = static_cast<event_mouse*>(copy.ptr());
  EXPECT_EQ(mc->target.ptr(), a.ptr());
  EXPECT_EQ(mc->pos, (point{5, 6}));
  EXPECT_EQ(mc->view_pos, (point{50, 60}));
  EXPECT_EQ(mc->buttons, 1u);
  EXPECT_EQ(mc->keyboard_state, 0x2u);
  EXPECT_EQ(mc->get_data().get_int(), 9);
  EXPECT_EQ(text(mc->ns), u"x");
  EXPECT_FALSE(mc->cursor);
  EXPECT_FALSE(mc->dragging);
  EXPECT_EQ(mc->dragging_mode, 0u);
  EXPECT_EQ(mc->is_on_icon, 0u);
  EXPECT_FALSE(mc->extra);

  event_behavior b(a.ptr(), a.ptr(), 23, 4);
  b.extra_word = 0x1234;
  b.name = u"n";
  b.bubbles = 1;
  tool::handle<event> bc(b.clone());
  auto* bcopy = static_cast<event_behavior*>(bc.ptr());
  // The behavior clone keeps source, reason, name and bubbles, but extra_word keeps only its low
  // byte: 0x1234 becomes 0x34.
  EXPECT_EQ(bcopy->extra_word, 0x34);
  EXPECT_EQ(bcopy->get_source(), a.ptr());
  EXPECT_EQ(bcopy->reason, 4u);
  EXPECT_EQ(text(bcopy->name), u"n");
  EXPECT_EQ(bcopy->bubbles, 1u);

  event_key k(nullptr, 1, 65, 0);
  // A new key record starts with companion.third unset, and companion.first survives cloning.
  EXPECT_EQ(k.companion.third, unset_number);
  k.companion.first = 7;
  tool::handle<event> kc(k.clone());
  EXPECT_EQ(static_cast<event_key*>(kc.ptr())->companion.first, 7u);

  event_behavior fresh(nullptr, nullptr, 1, 0);
  EXPECT_EQ(fresh.keyboard_state, 0x4u);  // a new record takes the host's modifier state
  // Reset so later tests start with no modifier state.
  set_current_keyboard_state(0);
}

TEST(EventKinds, CodeWordAndCancellation) {
  // get_code keeps only the low twelve bits (0x12345 becomes 0x345), and get_code_word returns the
  // value without the event_cancelled flag.
  event_mouse m(nullptr, 0x12345 | event_cancelled, {}, 0, 0);
  EXPECT_EQ(m.get_code(), 0x345u);
  EXPECT_EQ(m.get_code_word(), 0x12345u);
  EXPECT_TRUE(m.is_target(nullptr));  // mouse events always answer true

  tool::handle<exchange_data> item(new exchange_data());
  item->kind = exchange_link;
  item->caption = u"Home";
  item->url = u"http://example.test/";
  event_exchange ex(nullptr, 3, nullptr, {1, 1}, 2, item.ptr());
  // An exchange event starts with a true result.
  EXPECT_TRUE(ex.get_result().get_bool());
  ex.set_result(tool::value::make_int(0));  // only a false boolean refuses
  EXPECT_TRUE(ex.get_result().get_bool());
  ex.set_result(tool::value::make_bool(false));
  EXPECT_FALSE(ex.get_result().get_bool());
  // get_value wraps the item as a map with dataType and data entries; a link item reports "url"
  // and carries its caption inside data. With no item the value is undefined.
  tool::value v = ex.get_value();
  EXPECT_EQ(text(v.get_item(tool::value::make_symbol("dataType")).get_string()), u"url");
  EXPECT_EQ(text(v.get_item(tool::value::make_symbol("data")).get_item(tool::value::make_symbol("caption")).get_string()), u"Home");
  event_exchange empty(nullptr, 3, nullptr, {}, 0, nullptr);
  EXPECT_TRUE(empty.get_value().is_undefined());

  std::vector<std::string> journal;
  tool::handle<fake_element> a(new fake_element("a", nullptr, nullptr, &journal));
  // A behavior event is the target only of the element passed as its second argument, while a
  // primitive event built with no target accepts any element.
  event_behavior b(nullptr, a.ptr(), 1, 0);
  EXPECT_TRUE(b.is_target(a.ptr()));
  EXPECT_FALSE(b.is_target(nullptr));
  event_primitive p(nullptr, nullptr, 1, 0);
  EXPECT_TRUE(p.is_target(a.ptr()));
}

// to_value follows kind. A default item is undefined, text and html kinds give strings (the UTF-8
// html bytes become the single code unit U+00E9), json parses the text field, and files give one
// string for one path and an array for more. Kind 64 gives null.
TEST(ExchangeData, ValuesByKind) {
  exchange_data d;
  EXPECT_TRUE(d.to_value().is_undefined());
  d.kind = exchange_text;
  d.text = u"hello";
  EXPECT_EQ(text(d.to_value().get_string()), u"hello");
  d.kind = exchange_html;
  d.html = "<b>\xC3\xA9</b>";
  EXPECT_EQ(text(d.to_value().get_string()), u"<b>\u00e9</b>");
  d.kind = exchange_json;
  d.text = u"{\"a\": [1, 2]}";
  EXPECT_EQ(d.to_value().get_item(tool::value::make_symbol("a")).size(), 2);
  d.kind = exchange_files;
  d.files.push(u"C:\\a.txt");
  EXPECT_EQ(text(d.to_value().get_string()), u"C:\\a.txt");
  d.files.push(u"C:\\b.txt");
  EXPECT_EQ(d.to_value().size(), 2);
  d.kind = 64;
  EXPECT_TRUE(d.to_value().is_null());
}

// attach links record and proxy both ways. When the record leaves scope first, the proxy keeps a
// clone and clears live, so current() still returns the data with reason 5.
TEST(EventProxy, KeepsACopyWhenTheRecordGoesFirst) {
  tool::handle<event_proxy> proxy(new event_proxy());
  {
    event_behavior e(nullptr, nullptr, 23, 5);
    proxy->attach(&e);
    EXPECT_EQ(e.proxy, proxy.ptr());
    EXPECT_EQ(proxy->current(), &e);
  }
  ASSERT_TRUE(proxy->clone);
  EXPECT_EQ(proxy->live, nullptr);
  EXPECT_EQ(proxy->current()->get_reason(), 5);

  event_key k(nullptr, 0, 1, 0);
  {
    tool::handle<event_proxy> short_lived(new event_proxy());
    short_lived->attach(&k);
  }
  // Releasing the proxy first clears the record's proxy pointer, so the record is left without a
  // dangling link.
  EXPECT_EQ(k.proxy, nullptr);  // the proxy went first and let go of the record
}

}  // namespace
}  // namespace html
