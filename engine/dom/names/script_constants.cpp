/*
 * Holds two constant tables of name and value pairs and hands each out as a slice over static
 * storage. Each slice's length comes from its array's size, and the tables live for the whole
 * program.
 */
#include "engine/dom/names/script_constants.h"

namespace html {
namespace {

// Several names share a value: WINDOW_FULL_SCREEN and FRAME_WINDOW are both 5, POPUP_WINDOW is 2
// and TOOL_WINDOW is 3. A value therefore cannot be mapped back to a single name.
constexpr script_constant window_constants[] = {
    {"WINDOW_STATE_NA", 0}, {"WINDOW_SHOWN", 1},      {"WINDOW_MINIMIZED", 2},
    {"WINDOW_MAXIMIZED", 3}, {"WINDOW_HIDDEN", 4},    {"WINDOW_FULL_SCREEN", 5},
    {"FRAME_WINDOW", 5},     {"DIALOG_WINDOW", 6},    {"POPUP_WINDOW", 2},
    {"TOOL_WINDOW", 3},
};

// There is no SHOW_ELEMENT and no SHOW_CDATA_SECTION, and entity references are 8.
constexpr script_constant filter_constants[] = {
    {"SHOW_ALL", -1},
    {"SHOW_ATTRIBUTE", 2},
    {"SHOW_TEXT", 4},
    {"SHOW_ENTITY_REFERENCE", 8},
    {"SHOW_ENTITY", 32},
    {"SHOW_PROCESSING_INSTRUCTION", 64},
    {"SHOW_COMMENT", 128},
    {"SHOW_DOCUMENT", 256},
    {"SHOW_DOCUMENT_TYPE", 512},
    {"SHOW_DOCUMENT_FRAGMENT", 1024},
    {"SHOW_NOTATION", 2048},
    {"FILTER_ACCEPT", 1},
    {"FILTER_REJECT", 2},
    {"FILTER_SKIP", 3},
};

}  // namespace

tool::slice<script_constant> window_state_constants() {
  return {window_constants, sizeof(window_constants) / sizeof(window_constants[0])};
}
tool::slice<script_constant> node_filter_constants() {
  return {filter_constants, sizeof(filter_constants) / sizeof(filter_constants[0])};
}

}  // namespace html
