// The DOM element: a node with a tag, attributes, UI state, children, styles, a layout
// record and the links that style, layout, behaviors and animations hang on it.
#pragma once

#include <cstdint>

#include "engine/dom/attribute_list.h"
#include "engine/dom/node.h"
#include "engine/dom/ui_state.h"
#include "engine/foundation/event_target.h"
#include "engine/foundation/value.h"
#include "engine/layout/layout_data.h"
#include "engine/style/style.h"

namespace html {

class ctl;

// What scrolling an element shows: the scroll position, the size of the content box in
// layout, and the extent of the content (left and top 0).
struct scroll_info {
  point pos;
  int view_width = 0, view_height = 0;
  int_rect content;
};

// Explicit placement and size of an element; int_unset entries are not set, and an
// int_inherit size reads as 0.
class placement_record : public tool::resource {
public:
  int x = int_unset, y = int_unset;
  int width = int_unset, height = int_unset;
};

namespace element_flag {
constexpr uint32_t state_initialised = 0x2;
constexpr uint32_t box_units_suspended = 0x8;
constexpr uint32_t element_indices_valid = 0x10;
constexpr uint32_t hosts_window = 0x20;
constexpr uint32_t generated = 0x80;
constexpr uint32_t child_has_transform = 0x200;
constexpr uint32_t measured = 0x400;
constexpr uint32_t deferred_measure = 0x2000;
constexpr uint32_t tree_root = 0x4000;
constexpr uint32_t layout_valid = 0x80000;
constexpr uint32_t being_measured = 0x100000;
constexpr uint32_t resolving_style = 0x200000;
constexpr uint32_t tearing_down = 0x400000;
constexpr uint32_t style_attribute_changed = 0x4000000;
}  // namespace element_flag

// The element is a counted node and, for events and behaviors, an event target; the
// target part answers with the node's own count and carries the one weak proxy.
class element : public node, public event_target {
public:
  explicit element(int tag_id);
  ~element() override;

  long add_ref() override { return node::add_ref(); }
  long release() override { return node::release(); }

  // Event target.
  event_target* parent_target() const override;
  event_target* routing_parent() const override;
  gui_view* attached_view() const override;
  bool is_read_only() const override { return is_read_only_state(); }
  point view_to_local(point view_pos) const override;
  bool on_mouse(gui_view* v, event_mouse& e) override;
  bool on_key(gui_view* v, event_key& e) override;
  point box_size() const override;
  tool::ustring attribute_text(int atom) const override;
  void set_hosts_window(bool hosts) override;
  // The script event listeners of the element, emptied when it leaves its view.
  tool::array<tool::handle<tool::resource>> listeners;

  void finalize() override;
  static const void* type_tag();
  const void* type_id() const override { return type_tag(); }
  bool is_of_type(const void* tag) const override {
    return tag == type_tag() || node::is_of_type(tag);
  }
  std::string_view type_name() const override { return "html::element"; }

  // Node operations.
  int node_type() const override { return node_element; }
  tool::string node_name() const override;
  tool::string description() const override;
  bool contains(const node* n) const override;
  bool has_children() const override { return !children.is_empty(); }
  tool::ustring get_text() const override;
  bool set_text(const tool::ustring& s, view* v) override;
  bool is_element() const override { return true; }
  bool is_not_rendered(view*) const override { return false; }
  node* first_child() const override;
  node* last_child() const override;
  tool::ustring language() override;
  tool::ustring theme() override;
  void append_text(tool::array<char16_t>& out, int flags) const override;
  node* split_at(view* v, int index, bool force) override;
  int merge_with_next(view* v) override;
  tool::handle<node> clone() const override;
  void attach(element* new_parent, int index) override;
  node* find_by_uid(int id) override;
  void detach_from(element* old_parent) override;
  void reset_layout_parent() override;
  element* nearest_element() const override { return const_cast<element*>(this); }
  element* nearest_layout_element() const override { return const_cast<element*>(this); }
  bool remove(bool detach, view* v) override;

  int tag_id() const { return tag == -1 || tag == -2 ? 0 : tag; }
  // Layout kinds override these; a plain element is neither.
  virtual bool is_block() const { return false; }
  virtual bool is_table_row() const { return false; }
  virtual bool is_text_block() const { return false; }

  // Lifecycle (unbinding from a view, styles).
  void teardown(view* v);
  void drop_styles();
  bool set_ui_owner(element* owner);
  void language_changed() { language_cache.clear(); }
  void theme_changed() { theme_cache.clear(); }

  // Attributes.
  bool set_attr(int atom, const tool::ustring& value, view* v);
  bool remove_attr(int atom, view* v);
  bool replace_attributes(const attribute_list& other, view* v, bool keep_id);
  bool get_option(const char* dash_name, tool::ustring& out) const;
  bool has_attribute(const char* dash_name) const;
  bool get_typed_value_attr(tool::value& out) const;
  bool get_value(tool::value& out, view* v, bool no_text) const;
  bool set_value(view* v, const tool::value& value, bool no_text);
  tool::ustring get_attr_class() const;
  tool::ustring get_attr_id() const;
  tool::ustring get_attr_name() const;
  bool has_class(const char* token) const;
  element* find_by_id(const tool::ustring& id, bool test_self, bool skip_roots);
  element* find_by_tag(int tag_id, bool test_self, bool skip_roots);
  element* find_by_for(const tool::ustring& name, element* from);
  element* find_by_id_or_name(const tool::ustring& name, element* from, bool use_name);
  virtual bool on_attribute_set(int atom, const tool::ustring& value);
  virtual bool on_attribute_removed(int atom, const tool::ustring& value);

  // UI state.
  ui_state effective_state(bool include_inherited) const;
  void init_state();
  bool is_disabled() const override;
  bool is_read_only_state() const;
  bool is_empty() const;
  int tab_index() const;
  bool is_focusable(view* v) const;
  bool is_content_editable() const { return state.high & state::content_editable; }
  virtual bool is_input_control() const;
  // `former_parent` stands in for the parent when the element was just taken out.
  void leave_view(view* v, element* former_parent = nullptr);
  // Changes of state from outside; an element without a document only changes its word.
  bool set_state(view* v, uint32_t low_mask, uint32_t high_mask);
  bool clear_state(view* v, uint32_t low_mask, uint32_t high_mask);

  // Children.
  bool append_child(node* n, view* v);
  bool append_nodes(tool::slice<tool::handle<node>> nodes, view* v);
  bool insert_child(int index, node* n, view* v);
  bool insert_children(int index, tool::slice<tool::handle<node>> nodes, view* v);
  void remove_children(int from, int to, view* v);
  void remove_child_record(node* child);
  bool replace_child(node* old_child, node* new_node, view* v);
  void renumber_children(view* v, int kind, bool notify);
  void remove_all_children(view* v);
  void set_content_text(view* v, const char16_t* units, int count);
  tool::handle<element> clone_element(bool deep, bool with_attributes) const;
  void copy_children_from(const element* other, view* v);
  static bool swap_elements(element* a, element* b, view* v);
  void on_leaving_view(view* v, element* e, bool forced);
  void leave_view_subtree(view* v, bool all, element* former_parent = nullptr);

  // Navigation.
  element* first_element_child() const;
  element* last_element_child() const;
  node* first_significant_child() const;
  node* last_significant_child() const;
  element* next_element_child(const node* child) const;
  element* prev_element_child(const node* child) const;
  element* next_element_sibling() const;
  element* previous_element_sibling() const;
  int element_index_in_parent();
  element* child_element(int n);
  int child_element_count();
  static element* common_parent(element* a, element* b);

  // Measure and layout validity (element_layout_state.cpp).
  // Style resolved and the layout record measured.
  virtual bool has_layout() const;
  virtual element* drop_measure(view* v);
  // With `full` also for elements not measured yet; the children follow.
  virtual void reset_layout(view* v, bool full);
  virtual void drop_layout_cache();
  // Forgets the placement of the floats below and places them again for `context`.
  virtual void relayout_floats(element* context);
  // The view restyles the element and its descendants before they are measured again.
  virtual void request_measure(view* v);
  void request_measure() { request_measure(get_view()); }
  // With a view: repaint and measure again; without one the styles are dropped.
  virtual void refresh(view* v);
  virtual void refresh_positioned(view* v);
  virtual bool has_width_measure() const;
  virtual bool has_height_measure() const;
  // Makes the layout current; answers the layout kind (0 while being measured).
  int ensure_layout(view* v);
  void ensure_layout_subtree(view* v);
  // Marks large scroll containers (9 or more element children) for measuring later.
  bool mark_deferred_containers(view* v, element* e, int argument, int depth);
  floats_ctx* ensure_float_context(view* v, bool create);
  // Places the floats below this element into the floats context of `context`.
  virtual void place_float(view* v, element* context);
  // False when this element or an ancestor paints an opaque overflow backdrop.
  virtual bool no_ancestor_flagged(view* v) const;

  // Layout's measuring hooks; a plain element has no box of its own to measure, and
  // the block kinds override them.
  virtual void measure(view*) {}
  virtual int layout_kind() const { return 0; }
  virtual void compute_intrinsic_widths(view*) {}
  // Lays the content out at a width; answers the content height.
  virtual int layout_width(view*, int /*width*/) { return 0; }
  // Lays the content out at a height; answers the content width.
  virtual int layout_height(view*, int /*height*/) { return 0; }
  // Adds, removes and places the scrollbars the overflow values ask for.
  virtual void update_scrollbars(view*) {}
  // The caret rectangle of a position inside a text block, in its content coordinates.
  virtual bool caret_rect(view*, const bookmark&, int_rect&) { return false; }

  // Display predicates of the used style (element_layout_state.cpp).
  // Until style binding resolves styles, the used style is the one the element holds.
  const html::style& used_style(view*) const { return *style; }
  bool is_popup() const { return state.low & state::popup; }
  virtual int popup_state() const { return 0; }
  virtual bool is_table_section() const { return false; }
  virtual bool is_rendered(view* v) const;
  virtual bool is_visible_in(view* v) const;
  virtual bool is_visible_box(view* v) const;
  virtual bool is_inline_box(view* v) const;
  virtual bool is_block_box(view* v) const;
  virtual bool is_out_of_flow(view* v) const;
  virtual bool is_inline_level(view* v) const;
  virtual bool is_block_box_in_own_view() const;
  virtual bool in_inline_parent() const;
  virtual bool is_block_level(view* v) const;
  virtual bool can_scroll_content(view* v) const;
  virtual bool is_table_row_like(view* v) const;
  virtual bool is_table_like(view* v) const;
  virtual bool is_inline_table(view* v) const;
  virtual bool is_table_cell(view* v) const;
  bool style_scrolls_x(view* v) const { return used_style(v).scrolls_x(); }
  bool style_scrolls_y(view* v) const { return used_style(v).scrolls_y(); }
  bool style_scrolls(view* v) const { return used_style(v).scrolls(); }
  // 0x8000001 for a popup; 1 when the box does not depend on its content or placement.
  int has_fixed_geometry(view* v) const;
  bool is_in_flow(view* v) const;
  // Placed against a positioning container rather than in the flow: absolute, fixed
  // or popup. A relatively positioned element stays in the flow and is only shifted.
  bool is_positioned(view* v) const { return used_style(v).position_kind() >= position_absolute; }
  bool is_relative(view* v) const { return used_style(v).position_kind() == position_relative; }
  bool is_absolute(view* v) const { return used_style(v).position_kind() == position_absolute; }
  bool is_fixed(view* v) const { return used_style(v).position_kind() == position_fixed; }
  virtual bool is_visible_chain(view* v, const element* stop) const;
  virtual bool is_visible_box_chain(view* v, const element* stop) const;
  virtual bool is_shown_up_to(view* v, const element* stop) const;
  virtual bool is_containing_block(view* v) const;
  virtual element* containing_block(view* v) const;
  element* containing_ancestor(view* v) const;
  virtual element* find_positioning_container(view* v) const;
  // Moves the element into the positioned list of its container; answers the container.
  element* attach_to_positioning_container(view* v);

  // Declared sizes and intrinsic measures in pixels (element_sizes.cpp); 2147483647
  // stands for no maximum and int_unset for an undefined bound.
  virtual int min_width(view* v);
  virtual int max_width(view* v);
  virtual int width(view* v);
  virtual int min_height(view* v);
  virtual int max_height(view* v);
  virtual int height(view* v);
  virtual int min_content_width(view* v);
  virtual int max_content_width(view* v);
  virtual int min_content_height(view* v);
  virtual int max_content_height(view* v);
  virtual int width_bound(view* v, int base);
  virtual int height_bound(view* v, int base);
  // The used size for a containing size (int_unset: percentages count as auto).
  virtual int width_for(view* v, int base);
  virtual int height_for(view* v, int base);
  // The declared size when `allowed`, at least the minimum.
  virtual int max_width_for(view* v, bool allowed);
  virtual int max_height_for(view* v, bool allowed);
  virtual int outer_width(view* v);
  // Margins, borders and paddings of the axis in pixels (`base` is not read).
  virtual int horizontal_edges(view* v, int base = int_unset);
  virtual int vertical_edges(view* v, int base = int_unset);
  // The axis's layers as inline layout counts them; with `halve` the two side widths
  // count half each, the odd pixel to the second side.
  virtual int horizontal_extras(view* v);
  virtual int vertical_extras(view* v);
  virtual int horizontal_extras_split(view* v, bool halve);
  virtual int vertical_extras_split(view* v, bool halve);
  virtual bool has_layout_record_a() const;
  virtual bool has_layout_record_b() const;
  // Offsets for content that overflows its box, by the content alignment; false when
  // the content fits (horizontal) or scrolls.
  virtual bool align_content_x(view* v);
  virtual bool align_content_y(view* v);
  // A length of this element in pixels, along the width or the height.
  int width_pixels(view* v, const length& l);
  int height_pixels(view* v, const length& l);

  // Measuring steps (element_measure.cpp).
  virtual bool after_measure(view* v);
  // Store a measured content size; answer the size of the other axis.
  virtual int set_content_width(view* v, int w);
  virtual int set_content_height(view* v, int h);
  virtual void scrollbars_hook(view* v, int x, int y, bool flag);
  virtual void set_position(int x, int y);
  virtual void set_x(int x);
  virtual void set_y(int y);
  virtual void set_size(int w, int h);
  // Origins and sizes given for the border box or the margin box.
  virtual void set_position_from_border(int x, int y);
  virtual void set_position_from_margin(int x, int y);
  virtual void set_border_size(int w, int h);
  virtual int set_border_width(view* v, int w);
  virtual int set_border_height(view* v, int h);
  // Outer sizes; a table cell under `half_border` counts half of each border.
  virtual int set_outer_width(view* v, int w, bool half_border);
  virtual int set_outer_height(view* v, int h, bool half_border);
  virtual void store_outer_width(view* v, int w, bool half_border);
  virtual void store_outer_height(view* v, int h, bool half_border);
  // Baselines for inline layout (element_baselines.cpp): `line` is where the baseline
  // lies below the line's top `ascent`; `descent` is the line's bottom.
  virtual bool first_line_metrics(view* v, int& ascent, int& descent, int& line);
  virtual bool line_metrics(view* v, int& ascent, int& descent, int& line);
  virtual void baseline_metrics(view* v, int& top, int& bottom, int& height);

  // Geometry (element_geometry.cpp). Box kinds: 0 own content area, 1 and 2 the
  // parent's content area, 3 the window root, 4 the document, 5 absolute, 6 the
  // handling ancestor; any other kind as 0.
  int_rect get_content_box(int kind, view* v) const;
  int_rect get_padding_box(int kind, view* v) const;
  int_rect get_border_box(int kind, view* v) const;
  int_rect get_margin_box(int kind, view* v) const;
  // The hit box: the border box with the outline, or with the hit margins.
  int_rect get_outer_box(view* v, int kind);
  // Per side, how far the hit box reaches beyond the border box.
  int_sides get_outer_extents(view* v);
  // The box the foreground is clipped to.
  int_rect box_by_clip(view* v, int kind);
  int_rect inner_rect_at(view* v, int kind) const;
  int_rect layout_edge_rect(view*) const;
  virtual point position() const { return point{layout->x, layout->y}; }
  virtual point size() const { return point{layout->width, layout->height}; }
  virtual point min_content_size() const {
    return point{defined_or_zero(layout->min_content_width), defined_or_zero(layout->min_content_height)};
  }
  virtual point position_in_parent() const { return position(); }
  virtual point position_in_root(view* v) const;
  virtual point document_position(view* v) const;
  virtual point to_absolute(view* v, point p) const;
  virtual point position_in_ancestor(view* v) const;
  virtual bool offset_in_ancestor(view* v, point& out) const;
  virtual point scroll_offset() const;
  // A point in this element's content coordinates less its scroll offset.
  virtual point point_to_local(view* v, point p) const;
  // The content box in layout: inside the border, padding and scrollbars.
  virtual int_rect content_origin(view* v) const;
  virtual point point_from_parent(view* v, int x, int y) const;
  // Whether the point (in the parent's coordinates) hits this element itself.
  virtual element* hit_test_element(view* v, int x, int y, bool strict);
  virtual element* hit_test(view* v, int x, int y, bool with_scrollbars);
  // Layout kinds test their in-flow children; a plain element has none in layout.
  virtual element* hit_test_children(view*, int, int, bool) { return nullptr; }
  // Document-position difference of this element from `other`.
  virtual point offset_from(view* v, const element* other) const;
  // The accumulated offsets of the unbroken chain of relatively positioned ancestors.
  virtual point relative_offset(view* v, const element* stop) const;
  virtual element* positioning_base(view* v) const;
  virtual element* surface_element(view* v) const;
  // The element's dots per inch, horizontally and vertically.
  void resolution(view* v, float& x_dpi, float& y_dpi) const;
  // Multiplies in the element's own transform, when it has one.
  virtual void apply_transform(view* v, float m[6]) const;
  // The element's transform relative to the window root.
  virtual void transform_to_view(view* v, float m[6]) const;
  virtual point transform_point(view* v, int x, int y) const;
  virtual point untransform_point(view* v, int x, int y) const;
  virtual point transform_point_if_any(view* v, int x, int y) const;
  virtual bool scroll_info(view* v, html::scroll_info& out);
  // Behaviors first, then the view scrolls the element's content to (x, y).
  virtual void scroll_to(view* v, int x, int y, bool smooth, int extra);
  // At once when measured and outside the view's running update pass, else kept.
  virtual void scroll_request(view* v, int x, int y, bool smooth, int extra);
  // Creates the scrollbars overflow "scroll" asks for; answers the per-side insets.
  int_sides ensure_scrollbars(view* v);
  bool has_scrollbar() const { return layout->scrollbars.has_any(); }
  bool point_in_scrollbar(point p) const { return layout->scrollbars.hits(p.x, p.y); }
  virtual bool in_target_area(view* v, int x, int y);
  virtual bool contains_position(view* v, int x, int y);
  // Device-independent pixels (element_dips.cpp); each measures the element first.
  point position_dips(view* v);
  point size_dips(view* v);
  point box_size_dips(view* v);
  point position_in_container_dips(view* v);
  element* nearest_positioned_container(view* v) const;
  point scroll_offset_dips(view* v);
  void set_scroll_offset_dips(view* v, int x, int y);
  point scroll_content_size_dips(view* v);

  int tag;
  attribute_list atts;
  ui_state state;
  ui_state state_deps;
  tool::ustring language_cache;
  tool::ustring theme_cache;
  uint32_t flags = 0;
  uint32_t flags2 = 0;
  int element_index = 0;
  int layout_aux = 0;
  tool::weak_handle<element> positioning_container;
  tool::array<tool::handle<node>> children;
  tool::handle<layout_data> layout;
  tool::handle<html::style> style;
  tool::handle<html::style> computed_style;
  tool::handle<html::style> prev_style;
  tool::handle<tool::resource> runtime_styles;  // the runtime style map (style subsystem)
  tool::handle<html::style> transition_base;
  tool::handle<tool::resource> animations;  // head of the animation chain
  tool::handle<ctl> behaviors;              // head of the behavior chain, linked by `next`
  tool::handle<placement_record> placement;
  tool::handle<tool::resource> generated;   // before, after, marker and shade
  tool::handle<tool::resource> variables;
  tool::array<tool::handle<tool::resource>> extras;
  tool::handle<tool::resource> style_set;
  tool::weak_handle<element> ui_owner;

protected:
  // Re-typing in place keeps every field but the theme cache and the two weak links.
  void retype();
};

}  // namespace html
