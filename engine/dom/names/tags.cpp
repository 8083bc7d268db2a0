/*
 * Keeps one process-wide hash table of tag rows, seeded from tags.def on first use, and grows it
 * with names added at run time. Row ids are insertion positions, so the built-in rows sit at the
 * ids the enum gives them. Every lookup lowers the name first, and every table access holds the
 * shared recursive name lock, except reads of built-in rows, which come from the constant array.
 * Sentinel ids -1 and -2 read as row 0, and other ids outside the table fall back to row 0, the
 * last row or a default value.
 */
#include "engine/dom/names/tags.h"

#include <mutex>

#include "engine/foundation/hash_table.h"
#include "engine/foundation/name_lock.h"

namespace html::tag {
namespace {

struct builtin_row {
  const char* name;
  int display, parse, content;
};

constexpr builtin_row builtin_rows[] = {
#define PV_TAG(ident, name, display, parse, content) {name, display, parse, content},
#include "engine/dom/names/tags.def"
#undef PV_TAG
};
// The enum and this array both expand tags.def, with t_total as the last entry, so ids 0 through
// t_total index builtin_rows directly.
static_assert(sizeof(builtin_rows) / sizeof(builtin_rows[0]) == t_total + 1);

struct tag_def {
  tool::string name;
  int display = 0;
  int parse = 0;
  int content = 0;
  // Set by register_tag and released by drop_default_styles; a null handle makes default_style
  // fall back.
  tool::handle<tool::resource> style;
};

using tag_table = tool::hash_table<tool::string, tag_def>;

tag_table* make_table();

// Filled with the built-in rows when first used, so that no name can ever be added in
// front of them; lives until exit. Callers hold the name lock.
tag_table& table() {
  static tag_table* t = make_table();
  return *t;
}

// -1 and -2 are the empty and deleted sentinels of the name tables.
int normalized(int id) { return id == -1 || id == -2 ? 0 : id; }

tool::string lowered(const tool::string& name) {
  tool::string copy(name.to_slice());
  copy.to_lower();
  return copy;
}

tag_table* make_table() {
  auto* t = new tag_table(128);
  for (const builtin_row& row : builtin_rows) {
    tool::string key(row.name);
    key.to_lower();
    // Each fresh key is appended, so the n-th row of tags.def lands at index n.
    tag_def* def = t->get_or_add(key);
    def->name = key;
    def->display = row.display;
    def->parse = row.parse;
    def->content = row.content;
  }
  return t;
}

}  // namespace

int tag_id(const tool::string& name, bool create) {
  tool::string key = lowered(name);
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  auto& t = table();
  int found = t.find(key);
  // A found id is answered as is; a miss without create gives 0, the row that unknown names read
  // as.
  if (found >= 0 || !create) return found < 0 ? 0 : found;
  tag_def* row = t.get_or_add(key);
  if (!row) return 0;
  row->name = key;
  // The row was just appended, so its id is the last index. Only the name is set, and display,
  // parse and content keep their 0 defaults.
  return t.size() - 1;
}

int tag_id(const char* units, int length, bool create) {
  // A zero or negative length gives the empty name, which is looked up or added like any other.
  return tag_id(tool::string(units, length > 0 ? size_t(length) : 0), create);
}

tool::string tag_name(int id) {
  id = normalized(id);
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  auto& t = table();
  // Ids out of range read row 0's name, not an empty string.
  if (id < 0 || id >= t.size()) id = 0;
  return t.item_at(id).name;
}

// Built-in rows never change, so they are read from the constant table without the lock;
// rows added at run time are read under it.
template <typename F>
int read_row(int id, int outside, F field) {
  id = normalized(id);
  // For example, tag_type(t_total) reads builtin_rows[t_total].display directly, with no lock.
  if (id >= 0 && id <= t_total) return field(builtin_rows[id].display, builtin_rows[id].parse,
                                              builtin_rows[id].content);
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  auto& t = table();
  // Ids past the table, or ids that stay negative after normalizing (such as -5), give the
  // caller's outside value.
  if (id < 0 || id >= t.size()) return outside;
  const tag_def& row = t.item_at(id);
  return field(row.display, row.parse, row.content);
}

int tag_type(int id) {
  return read_row(id, display_inline, [](int d, int, int) { return d; });
}
int parse_kind(int id) {
  return read_row(id, parse_normal, [](int, int p, int) { return p; });
}
int content_model(int id) {
  return read_row(id, content_flow, [](int, int, int c) { return c; });
}

tool::handle<tool::resource> default_style(int id, bool no_fallback) {
  id = normalized(id);
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  auto& t = table();
  if (id < 0) id = 0;
  // Unlike tag_name, an id past the end clamps to the last row rather than to row 0.
  if (id >= t.size()) id = t.size() - 1;
  tool::handle<tool::resource> style = t.item_at(id).style;
  // The fallback reads row 0's style, which may itself be null.
  if (!style && !no_fallback) style = t.item_at(0).style;
  return style;
}

void inline_tags(tool::array<int>& out) {
  // The count is taken once, and each tag_type call on an added row takes the lock again.
  int rows = count();
  for (int id = 0; id < rows; ++id)
    if (tag_type(id) == display_inline && id != t_a) out.push(id);
}

bool register_tag(const tool::string& name, int display, int parse, int content,
                  tool::handle<tool::resource> style) {
  tool::string key = lowered(name);
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  bool added = false;
  // The style is replaced even for a known name; only a new row takes the given display, parse and
  // content.
  tag_def* row = table().get_or_add(key, &added);
  if (!row) return false;
  row->style = style;
  if (!added) return false;
  row->name = key;
  row->display = display;
  row->parse = parse;
  row->content = content;
  return true;
}

int count() {
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  return table().size();
}

void drop_default_styles() {
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  auto& t = table();
  // The handles are released but the rows stay, so ids remain valid after shutdown.
  for (int i = 0; i < t.size(); ++i) t.item_at(i).style.release();
}

uint32_t pseudo_element_flag(int id) {
  // Each flag is a distinct bit above the low 16, so flags combine by OR. Any other id, negative
  // ones included, gives 0.
  switch (id) {
    case t_before: return 0x10000;
    case t_after: return 0x20000;
    case t_marker: return 0x40000;
    case t_shade: return 0x80000;
    default: return 0;
  }
}

}  // namespace html::tag
