// The process-wide table of event names. Several names share one code; the first row
// in table order names a code, so the order is part of the table's meaning.
#include "engine/foundation/event.h"

#include <iterator>

namespace html {

namespace {

// Length is N - 1 to drop the terminating null: u"click" has N = 6 and length 5. The default
// reason of -1 matches any reason.
template <size_t N>
constexpr event_name_row row(const char16_t (&name)[N], uint32_t group, int code, int reason = -1) {
  return {name, int(N - 1), group, code, reason};
}

// One-letter aliases keep the table rows short.
constexpr uint32_t M = group_mouse, K = group_key, F = group_focus, S = group_scroll,
                   B = group_behavior_event, X = group_exchange;

// Names repeat across groups and within them, and lookup by name takes the first row. Parsing
// "click" yields the mouse row with code 255, never a behavior row, and "ready" yields 195, not
// 209. Lookup by code also takes the first row: mouse code 6 is "wheel", not "mousewheel", and
// behavior 194 is "close", not "unload".
const event_name_row rows[] = {
    row(u"mousemove", M, 2), row(u"mouseenter", M, 0), row(u"mouseleave", M, 1),
    row(u"mouseidle", M, 8), row(u"mousetick", M, 7), row(u"mousedown", M, 4),
    row(u"mouseup", M, 3), row(u"wheel", M, 6), row(u"mousewheel", M, 6),
    row(u"mousedragrequest", M, 254), row(u"dblclick", M, 5), row(u"doubleclick", M, 5),
    row(u"tripleclick", M, 15), row(u"click", M, 255),

    row(u"click", B, 22), row(u"click", B, 0), row(u"click", B, 128), row(u"click", B, 11),
    row(u"input", B, 32), row(u"input", B, 2), row(u"input", B, 4), row(u"input", B, 6),
    row(u"input", B, 13), row(u"change", B, 23), row(u"press", B, 1), row(u"changing", B, 3),
    row(u"submit", B, 150), row(u"reset", B, 151), row(u"expand", B, 145),
    row(u"collapse", B, 144), row(u"statechange", B, 149), row(u"visualstatechange", B, 17),
    row(u"disabledstatechange", B, 18), row(u"readonlystatechange", B, 27),
    row(u"contextmenu", B, 16), row(u"contextmenusetup", B, 15),
    row(u"animationend", B, 160, 0), row(u"animationstart", B, 160, 1),
    row(u"animationloop", B, 160, 2), row(u"transitionend", B, 161, 0),
    row(u"transitionstart", B, 161, 1), row(u"mediachange", B, 24),
    row(u"contentchange", B, 21), row(u"inputlangchange", B, 25), row(u"pastehtml", B, 143),
    row(u"pastetext", B, 142), row(u"pasteimage", B, 141), row(u"popuprequest", B, 7),
    row(u"popupready", B, 8), row(u"popupdismissed", B, 9), row(u"popupdismissing", B, 19),
    row(u"tooltiprequest", B, 159),

    row(u"focusin", F, 1), row(u"focusout", F, 0), row(u"focus", F, 2), row(u"blur", F, 3),

    row(u"keydown", K, 0), row(u"keyup", K, 1), row(u"keypress", K, 2),
    row(u"compositionstart", K, 3), row(u"compositionend", K, 4),

    row(u"scroll", S, 6), row(u"scrollanimationstart", S, 11), row(u"scrollanimationend", S, 12),

    row(u"close", B, 194), row(u"unload", B, 194), row(u"beforeunload", B, 198),
    row(u"closerequest", B, 193), row(u"unloadequest", B, 193), row(u"ready", B, 195),
    row(u"DOMContentLoaded", B, 195), row(u"parsed", B, 196), row(u"complete", B, 152),
    row(u"load", B, 30), row(u"error", B, 31), row(u"paginationstart", B, 224),
    row(u"paginationpage", B, 225), row(u"paginationend", B, 226), row(u"newdocument", B, 192),
    row(u"contentmodification", B, 26), row(u"contentrequired", B, 254),

    row(u"drag", X, 2), row(u"dragenter", X, 0), row(u"dragleave", X, 1), row(u"drop", X, 3),
    row(u"dragcancel", X, 6), row(u"dragaccept", X, 7), row(u"willacceptdrop", X, 7),

    row(u"historystatechange", B, 157), row(u"start", B, 210), row(u"stop", B, 211),
    row(u"ready", B, 209), row(u"videocoordinate", B, 214), row(u"videoframeready", B, 215),
};
// Catches a row added to or dropped from the table by accident.
static_assert(std::size(rows) == 94, "the event-name table has 94 rows");

// Reasons -1 and -2 both compare as 0, so a row with reason 0 also matches a requested reason of
// -2.
int plain_reason(int r) { return r == -1 || r == -2 ? 0 : r; }

}  // namespace

// A view of the static rows, valid for the life of the process.
tool::slice<event_name_row> event_name_table() { return {rows, std::size(rows)}; }

// Scans in table order. A caller reason of -1 skips the reason check: (behavior, 160, -1) gives
// "animationend", while (behavior, 160, 1) gives "animationstart". No matching row gives an empty
// string.
tool::ustring event_name_of(uint32_t group, int code, int reason) {
  for (const event_name_row& r : rows) {
    if (r.group != group || r.code != code) continue;
    if (r.reason != -1 && reason != -1 && plain_reason(r.reason) != plain_reason(reason)) continue;
    return tool::ustring(r.name, size_t(r.length));
  }
  return tool::ustring();
}

parsed_event_name parse_event_name(tool::wchars text) {
  parsed_event_name out;
  // One leading ~ or ^ marks the name as sinking; only that single character is removed.
  if (text.front() == u'~' || text.front() == u'^') {
    out.sinking = true;
    text = text.sub(1, long(text.length));
  }
  // The first dot splits off the namespace: "~click.menu" becomes sinking, namespace "menu", name
  // "click".
  int dot = text.index_of_char(u'.');
  if (dot >= 0) {
    out.ns = tool::ustring(text.sub(dot + 1, long(text.length)));
    text = text.sub(0, dot);
  }
  bool found = false;
  for (const event_name_row& r : rows) {
    if (text == tool::wchars(r.name, size_t(r.length))) {
      out.group = int(r.group), out.code = r.code, out.reason = r.reason;
      found = true;
      break;
    }
  }
  // An unknown name with a command prefix becomes a command, named by the text after the prefix.
  // "exec:" gives code 1, while "query:" and "check:" both give 0. Any other unknown name becomes
  // a behavior event with code 0xF0 that carries the whole remaining text. The name field is
  // filled only on this path.
  if (!found) {
    auto after = [&](tool::wchars prefix) { return tool::ustring(text.sub(long(prefix.length), long(text.length))); };
    if (text.starts_with(u"exec:")) {
      out.group = int(group_command), out.code = 1, out.name = after(u"exec:");
    } else if (text.starts_with(u"query:")) {
      out.group = int(group_command), out.code = 0, out.name = after(u"query:");
    } else if (text.starts_with(u"check:")) {
      out.group = int(group_command), out.code = 0, out.name = after(u"check:");
    } else {
      out.group = int(group_behavior_event), out.code = 0xF0, out.name = tool::ustring(text);
    }
  }
  // A code of -1 or -2 becomes 0, the same mapping plain_reason applies to reasons.
  if (out.code == -1 || out.code == -2) out.code = 0;
  return out;
}

}  // namespace html
