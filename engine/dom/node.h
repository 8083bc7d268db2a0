// The base of every object in a document tree: two reference counts (the engine's and
// the host's), weak links to the parent and to the element that lays the node out, the
// position among the parent's children, the bound script object and a unique id.
#pragma once

#include <cstdint>

#include "engine/dom/bookmark.h"
#include "engine/foundation/array.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/string.h"
#include "engine/foundation/weak.h"
#include "engine/xdomjs/hvalue.h"

namespace html {

class element;
class document;
class view;
class markup_writer;
struct int_rect;

// Lets the script host ask a node for its script object.
class script_expando_interface {
public:
  virtual ~script_expando_interface() = default;
  virtual bool get_script_object(void* context, qjs::hvalue& out) = 0;
};

// What `visit_nodes` offers the nodes of an element to; true stops the walk.
class node_visitor {
public:
  virtual ~node_visitor() = default;
  virtual bool visit(node* n) = 0;
};

enum node_type_value : int { node_plain = 0, node_element = 1, node_text = 3, node_comment = 8 };

class node : public tool::resource, public tool::ext_resource, public script_expando_interface {
public:
  node();
  node(const node&) = delete;
  node& operator=(const node&) = delete;
  ~node() override;

  // Lifetime: the node lives while either count is positive.
  void finalize() override;
  void ext_finalize() override;

  static const void* type_tag();
  const void* type_id() const override { return type_tag(); }
  bool is_of_type(const void* tag) const override { return tag == type_tag(); }
  std::string_view type_name() const override { return "html::node"; }
  // "!seo" hands out the script-expando part.
  bool query(std::string_view name, void** out) override;
  bool get_script_object(void* context, qjs::hvalue& out) override;

  virtual int node_type() const { return node_plain; }
  virtual tool::string node_name() const { return {}; }
  virtual tool::wchars chars() const { return {}; }
  virtual bool set_chars(tool::wchars, view*) { return false; }
  virtual tool::string description() const { return {}; }
  virtual bool contains(const node*) const { return false; }
  virtual bool has_children() const { return false; }
  virtual bool is_equal_node(const node* other) const;
  bool is_same(const node* other) const { return other == this; }
  virtual tool::ustring get_text() const { return {}; }
  virtual bool set_text(const tool::ustring&, view*) { return false; }
  virtual bool is_text() const { return false; }
  virtual bool is_element() const { return false; }
  virtual bool is_document() const { return false; }
  virtual bool is_blank() const { return false; }
  virtual bool is_comment() const { return false; }
  virtual bool is_fragment() const { return false; }
  virtual bool take_children(tool::array<tool::handle<node>>&) { return false; }
  virtual bool is_not_rendered(view*) const { return true; }
  virtual bool is_visible_in(view*) const { return false; }
  virtual bool is_inline_box(view*) const { return false; }
  virtual bool is_block_box(view*) const { return false; }
  virtual bool is_collapsed(view*) const { return false; }
  // The box of the node's caret range when its parent is visible in the view, else an
  // empty rectangle.
  virtual void get_box(int_rect& out, view* v);

  view* get_view() const;
  virtual document* get_document() const;
  document* owner_document() const { return get_document(); }
  virtual node* first_child() const { return nullptr; }
  virtual node* last_child() const { return nullptr; }
  node* next_sibling() const;
  node* previous_sibling() const;
  virtual tool::ustring language();
  virtual tool::ustring theme();

  virtual bool set_char_flag(int, uint16_t) { return false; }
  virtual uint16_t char_flag(int) const { return 0; }
  bool char_flag_in(int index, const uint16_t* set, int count) const;
  virtual void append_text(tool::array<char16_t>&, int /*flags*/) const {}
  virtual void append_text_default(tool::array<char16_t>& out) const { append_text(out, 0); }
  // Writes the node as markup; every concrete node kind writes itself.
  virtual void emit_markup(markup_writer& out, int options) const;

  // Splits at a position: the new node after this one, or null.
  virtual node* split_at(view* v, int position, bool force) = 0;
  // Joins the next sibling into this node; answers where the two met.
  virtual int merge_with_next(view* v) = 0;
  virtual tool::handle<node> clone() const = 0;

  virtual void attach(element* new_parent, int index);
  bool is_connected() const;
  virtual node* find_by_uid(int id) { return uid == id ? this : nullptr; }
  virtual void detach_from(element* old_parent);
  virtual void reset_layout_parent();
  virtual element* nearest_element() const;
  virtual element* nearest_layout_element() const;
  element* layout_parent_or_parent() const;
  element* parent_element() const;
  element* block_container(bool use_layout) const;
  // The nearest element up the parent chain that is block-level in the view; null when none.
  virtual element* block_level_ancestor(view* v) const;
  virtual element* block_level_ancestor_2(view* v) const { return block_level_ancestor(v); }
  // The block container of the layout parent when that lays out inline text; else null.
  virtual element* text_container() const;
  virtual bool is_descendant_of(const element* e, bool include_self) const;
  bool is_layout_descendant_of(const element* e, bool include_self) const;
  // Takes the node out of its parent: to nothing with `detach`, else to its document.
  virtual bool remove(bool detach, view* v);

  // Caret positions.
  bookmark position_before(bool after) const;
  virtual bookmark first_position() { return {}; }
  virtual bookmark last_position() { return {}; }
  virtual bool step_forward(bookmark&, char16_t& out) { out = 0; return false; }
  virtual bool step_backward(bookmark&, char16_t& out) { out = 0; return false; }
  virtual bool at_start(const bookmark&) const { return true; }
  virtual bool at_end(const bookmark&) const { return true; }
  virtual char16_t char_at(const bookmark&) const { return 0; }
  virtual int clamp_position(bookmark&) const { return 0; }
  virtual void normalize_position(bookmark& b) const;
  virtual bool is_caret_stop(view*, const bookmark&) { return false; }
  virtual bool is_caret_stop_ex(view*, const bookmark&) { return false; }
  virtual bookmark& first_caret_stop(bookmark& out, view*) { return out = first_position(); }
  virtual bookmark& last_caret_stop(bookmark& out, view*) { return out = last_position(); }
  // Moves the position by one step of the kind, collecting the text passed over.
  virtual bool move(view* v, bookmark& position, int kind, tool::ustring* text_out);

  // Offers the node's children to the visitor; a plain node has none.
  virtual bool visit_nodes(node_visitor&) { return false; }
  void drop_script_object() { script_object.clear(); }
  // Unbinds the node from a view; a plain node only lets go of its script object.
  virtual void teardown(view*) { drop_script_object(); }
  virtual bool is_visible_in_default(view* v) const { return is_visible_in(v); }

  static node* common_ancestor(node* a, node* b);
  static node* common_layout_ancestor(node* a, node* b);

  tool::weak_handle<element> parent;
  tool::weak_handle<element> layout_parent;
  int node_index = -1;
  qjs::hvalue script_object;
  const int uid;
};

// The next unique node id (negative, decreasing from -1001).
int next_node_uid();

}  // namespace html
