/*
 * Keeps the state names in one constant array and answers a slice over it, so every call sees the
 * same order.
 */
#include "engine/dom/names/state_names.h"

namespace html {
namespace {

// The order is mostly alphabetical but not wholly: "nth-last-child" follows "last-child" and
// "owns-popup" precedes "owns-focus". The list therefore cannot be binary-searched.
constexpr const char* names[] = {
    "active", "after", "anchor", "animating", "before", "busy", "checked", "collapsed",
    "content-editable", "content-non-editable", "copying", "current", "disabled", "drag-over",
    "drag-source", "drop-marker", "drop-target", "empty", "even", "expanded", "first-child",
    "focus", "focusable", "has", "has-bound-attributes", "has-child", "has-child-of-type",
    "has-children", "has-children-of-type", "hover", "incomplete", "invalid", "lang",
    "last-child", "nth-last-child", "leaf", "link", "ltr", "marker", "moving", "node", "not",
    "nth-child", "odd", "only-child", "only-of-type", "owns-popup", "owns-focus", "popup",
    "read-only", "ready", "root", "rtl", "selected", "shade", "synthetic", "tab-focus", "theme",
    "unchecked", "visited", "window-root",
};
// Adding or removing a name without updating the count fails the build here, so the 61 the header
// states stays true.
static_assert(sizeof(names) / sizeof(names[0]) == 61);

}  // namespace

tool::slice<const char*> state_names() { return {names, sizeof(names) / sizeof(names[0])}; }

}  // namespace html
