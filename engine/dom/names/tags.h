// The tag table: tag names with their fixed ids and their display type, parse kind and
// content model. Names are kept lower-cased; unknown names read as tag 0 unless added.
#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/string.h"

namespace html::tag {

enum id : int {
#define PV_TAG(ident, name, display, parse, content) ident,
#include "engine/dom/names/tags.def"
#undef PV_TAG
};

// Display types of a row.
enum display_type : int {
  display_inline_block = 1,  // replaced and control elements
  display_block = 2,
  display_inline = 3,
  display_table = 4,
  display_table_row_group = 5,
  display_table_row = 6,
  display_table_cell = 7,
  display_none = 8,  // head and metadata elements
};

enum parse_kind_value : int {
  parse_normal = 0,
  parse_empty = 1,     // never has an end tag
  parse_raw_text = 2,  // text up to its own end tag
};

enum content_model_value : int {
  content_flow = 0,
  content_phrasing = 1,
  content_transparent = 2,
  content_text = 3,
  content_empty = 5,
};

// The tag id of a name (any case); unknown names give 0, or a new row when `create`.
int tag_id(const tool::string& name, bool create);
int tag_id(const char* units, int length, bool create);
// The lower-cased name of a row; ids outside the table give the name of row 0.
tool::string tag_name(int id);
// Row fields; ids outside the table give 3, 0 and 0.
int tag_type(int id);
int parse_kind(int id);
int content_model(int id);
// The row's default style; a null one falls back to row 0's unless `no_fallback`.
tool::handle<tool::resource> default_style(int id, bool no_fallback);
// Appends every inline tag id except the link tag, in id order.
void inline_tags(tool::array<int>& out);
// A new name gets a row (true); a known name only gets the new default style (false).
bool register_tag(const tool::string& name, int display, int parse, int content,
                  tool::handle<tool::resource> style);
// Releases the default style of every row (engine shutdown).
void drop_default_styles();
// The number of rows, built-in and added.
int count();
// The selector flag of a generated pseudo-element tag (before, after, marker, shade).
uint32_t pseudo_element_flag(int id);

}  // namespace html::tag
