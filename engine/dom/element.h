// The DOM element: a node with a tag, attributes, UI state, children, styles, a layout
// record and the links that style, layout, behaviors and animations hang on it.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/dom/attribute_list.h"
#include "engine/dom/node.h"
#include "engine/dom/ui_state.h"
#include "engine/foundation/event_target.h"
#include "engine/foundation/value.h"
#include "engine/layout/layout_data.h"
#include "engine/style/style.h"
#include "engine/style/style_provider.h"

namespace gool {
class graphics;
class image;
}  // namespace gool

namespace tool {
class spell_checker;
class url;
}  // namespace tool

namespace html {

class ctl;
class iwindow;
class request;
class event;
class event_behavior;
class event_scroll;
class event_focus;
class match_list;
class style_prop_list;
class style_provider;
class runtime_style_modifier;
struct caret_metrics;
struct resource_load_result;

// What `visit` and `visit_back` offer elements to; true accepts and stops the walk.
class element_predicate {
public:
  virtual ~element_predicate() = default;
  virtual bool accepts(element* e) = 0;
};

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
// target part answers with the node's own count and carries the one weak proxy. It
// hands out its style to whoever needs it resolved (the style-provider part).
class element : public node, public event_target, public style_provider {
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

  // Script object and style-provider parts (element_script.cpp).
  // A new reference to the element's script object; false while it has none: the
  // script host makes objects, this never does.
  bool get_script_object(void* context, qjs::hvalue& out) override;
  // The event target's script object is the element's own.
  bool target_script_object(void* context, qjs::hvalue& out) override { return get_script_object(context, out); }
  // `style` when resolved, else resolved for the view first (with the element's own
  // document when `d` is null).
  html::style* provide_style(view* v, document* d) override;
  // Makes the element's styles current; answers the computed style.
  html::style* resolve_style(view* v, document* d, bool notify, bool force);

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
  bool is_not_rendered(view* v) const override { return !used_style(v).is_rendered(); }
  bool is_collapsed(view* v) const override;
  void get_box(int_rect& out, view* v) override;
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
  void emit_markup(markup_writer& out, int options) const override;
  bool is_descendant_of(const element* e, bool include_self) const override {
    return node::is_descendant_of(e, include_self);
  }
  bool visit_nodes(node_visitor& visitor) override;
  bool is_visible_in_default(view* v) const override;
  // Caret positions inside elements come with caret navigation.
  bookmark first_position() override;
  bookmark last_position() override;
  bool step_forward(bookmark& b, char16_t& out) override;
  bool step_backward(bookmark& b, char16_t& out) override;
  bool at_start(const bookmark& b) const override;
  bool at_end(const bookmark& b) const override;
  int clamp_position(bookmark& b) const override;
  bool is_caret_stop(view* v, const bookmark& b) override;
  bool is_caret_stop_ex(view* v, const bookmark& b) override;
  bookmark& first_caret_stop(bookmark& out, view* v) override;
  bookmark& last_caret_stop(bookmark& out, view* v) override;
  bool move(view* v, bookmark& position, int kind, tool::ustring* text_out) override;

  int tag_id() const { return tag == -1 || tag == -2 ? 0 : tag; }
  // Layout kinds override these; a plain element is neither.
  virtual bool is_block() const { return false; }
  virtual bool is_table_row() const { return false; }
  virtual bool is_text_block() const { return false; }

  // Lifecycle (unbinding from a view, styles).
  void teardown(view* v) override;
  virtual void drop_styles();
  virtual bool set_ui_owner(element* owner);
  virtual void language_changed() { language_cache.clear(); }
  virtual void theme_changed() { theme_cache.clear(); }

  // Attributes.
  bool set_attr(int atom, const tool::ustring& value, view* v);
  bool remove_attr(int atom, view* v);
  bool replace_attributes(const attribute_list& other, view* v, bool keep_id);
  bool get_option(const char* dash_name, tool::ustring& out) const;
  bool has_attribute(const char* dash_name) const;
  bool get_typed_value_attr(tool::value& out) const;
  virtual bool get_value(tool::value& out, view* v, bool no_text) const;
  virtual bool set_value(view* v, const tool::value& value, bool no_text);
  tool::ustring get_attr_class() const;
  tool::ustring get_attr_id() const;
  tool::ustring get_attr_name() const;
  virtual bool has_class(const char* token) const;
  virtual element* find_by_id(const tool::ustring& id, bool test_self, bool skip_roots);
  virtual element* find_by_tag(int tag_id, bool test_self, bool skip_roots);
  virtual element* find_by_for(const tool::ustring& name, element* from);
  virtual element* find_by_id_or_name(const tool::ustring& name, element* from, bool use_name);
  virtual bool on_attribute_set(int atom, const tool::ustring& value);
  virtual bool on_attribute_removed(int atom, const tool::ustring& value);

  // UI state.
  ui_state effective_state(bool include_inherited) const;
  virtual void init_state();
  bool is_disabled() const override;
  virtual bool is_read_only_state() const;
  virtual bool is_empty() const;
  virtual int tab_index() const;
  virtual bool is_focusable(view* v) const;
  bool is_content_editable() const { return state.high & state::content_editable; }
  virtual bool is_input_control() const;
  // `former_parent` stands in for the parent when the element was just taken out.
  virtual void leave_view(view* v, element* former_parent = nullptr);
  // Changes of state from outside; an element without a document only changes its word.
  bool set_state(view* v, uint32_t low_mask, uint32_t high_mask);
  bool clear_state(view* v, uint32_t low_mask, uint32_t high_mask);

  // Children.
  virtual bool append_child(node* n, view* v);
  virtual bool append_nodes(tool::slice<tool::handle<node>> nodes, view* v);
  virtual bool insert_child(int index, node* n, view* v);
  virtual bool insert_children(int index, tool::slice<tool::handle<node>> nodes, view* v);
  virtual void remove_children(int from, int to, view* v);
  virtual void remove_child_record(node* child);
  virtual bool replace_child(node* old_child, node* new_node, view* v);
  virtual void renumber_children(view* v, int kind, bool notify);
  virtual void remove_all_children(view* v);
  virtual void set_content_text(view* v, const char16_t* units, int count);
  virtual tool::handle<element> clone_element(bool deep, bool with_attributes) const;
  void copy_children_from(const element* other, view* v);
  static bool swap_elements(element* a, element* b, view* v);
  void on_leaving_view(view* v, element* e, bool forced);
  virtual void leave_view_subtree(view* v, bool all, element* former_parent = nullptr);

  // Navigation.
  virtual element* first_element_child() const;
  virtual element* last_element_child() const;
  virtual node* first_significant_child() const;
  virtual node* last_significant_child() const;
  virtual element* next_element_child(const node* child) const;
  virtual element* prev_element_child(const node* child) const;
  virtual element* next_element_sibling() const;
  virtual element* previous_element_sibling() const;
  int element_index_in_parent();
  // The element child whose element index is n; null for a negative n or none.
  virtual element* child_element(int n);
  // The last element child's element index plus 1; 0 without element children.
  virtual int child_element_count();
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
  // The caret rectangle of a position inside a text block, in its content coordinates.
  virtual bool caret_rect(view*, const bookmark&, int_rect&) { return false; }

  // Display predicates of the used style (element_layout_state.cpp).
  // Until style binding resolves styles, the used style is the one the element holds.
  const html::style& used_style(view*) const { return *style; }
  bool is_popup() const { return state.low & state::popup; }
  // 0x8000001 for a popup that has a parent, else 0.
  virtual int popup_state() const;
  // A cell: laid out by a table row, or a TD or TH.
  virtual bool is_table_section() const;
  virtual bool is_rendered(view* v) const;
  bool is_visible_in(view* v) const override;
  virtual bool is_visible_box(view* v) const;
  bool is_inline_box(view* v) const override;
  bool is_block_box(view* v) const override;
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
  // By the used style's position value; an unset value is static. Positioned is placed
  // against a positioning container rather than in the flow: absolute, fixed or popup. A
  // relatively positioned element stays in the flow and is only shifted.
  virtual bool is_positioned(view* v) const { return used_style(v).position_kind() >= position_absolute; }
  virtual bool is_relative(view* v) const { return used_style(v).position_kind() == position_relative; }
  virtual bool is_absolute(view* v) const { return used_style(v).position_kind() == position_absolute; }
  virtual bool is_fixed(view* v) const { return used_style(v).position_kind() == position_fixed; }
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


  // ---- Element virtual operations (element_operations.cpp, element_kind.cpp,
  // element_child_passes.cpp; element_pending.cpp holds the ones whose work belongs to
  // parts of the engine not built yet and fails loudly). Members above that are also
  // operations of the element keep their place.

  // Identity, ownership and element kind.
  virtual document* owner_document_2() const { return get_document(); }
  // For a popup shown in a popup window the owner of that window; else the UI owner
  // while it is connected; else the parent.
  virtual element* ui_parent() const;
  virtual tool::handle<element> clone_element_with(bool deep, const attribute_list& with) const;
  virtual tool::string selector_text() const;
  virtual bool is_svg() const { return false; }
  virtual bool is_svg_element() const { return false; }
  // The SVG root, or inside one.
  virtual bool in_svg() const;
  virtual bool is_table() const { return false; }
  virtual bool is_table_body() const { return false; }
  virtual bool is_br() const;
  // The BODY of a document.
  virtual bool is_document_body() const;
  // The tag of a generated pseudo-element, else 0.
  virtual int pseudo_tag() const;
  virtual bool is_text_root() const { return false; }
  // Passed over whole by the caret.
  virtual bool is_atomic(view* v) const;
  virtual bool is_horizontal_flow() const { return false; }
  virtual bool is_block_flow() const { return false; }
  // Whether a change of the attribute can change the style, and also the layout.
  virtual bool attribute_affects_style(int atom, bool& needs_layout) const;

  // Visibility and box-kind queries.
  virtual bool has_offset_pairs(view* v) const;
  // 1 floated left, 2 right, 0 not floated.
  virtual int float_side(view* v) const;
  virtual int horizontal_extent_sum(view* v);
  virtual int vertical_extent_sum(view* v);

  // Children, search and visiting.
  virtual element* prev_element_child_2(const node* child) const { return prev_element_child(child); }
  virtual element* find_by_id_in(const tool::ustring& id, element* scope);
  // Offers the element children in order (back to front for visit_back) until one is
  // accepted; they are not descended into.
  virtual bool visit(element_predicate& predicate);
  virtual bool visit_back(element_predicate& predicate);
  virtual bool visit_with(const std::function<bool(element*)>& f);
  virtual element* first_visited();
  virtual element* last_visited();
  virtual element* next_in_layout() const;
  virtual element* prev_in_layout() const;
  virtual bookmark& first_caret_stop_in_range(bookmark& out, view* v, const bookmark& from, const bookmark& to);
  virtual bookmark& last_caret_stop_in_range(bookmark& out, view* v, const bookmark& from, const bookmark& to);
  // Along the UI-parent chain (a popup leads to its owner); without include_self the
  // walk starts at the layout parent.
  virtual bool is_ui_descendant_of(view* v, const element* other, bool include_self) const;
  // The nearest block with a measured box of positive size; a popup or the topmost
  // element ends the walk.
  virtual element* nearest_measured_box();
  // The nearest element whose content scrolls or that is a root for scrolling.
  virtual element* nearest_scroll_or_root(view* v);
  virtual bool inherited_query(view* v, int query, tool::value& out);
  virtual element* nearest_table_section();
  virtual bool reserved_hook();

  // Tree mutation and content.
  virtual tool::ustring text_ex(view* v);
  virtual void set_text_ex(view* v, const tool::ustring& text);
  virtual void set_html(view* v, const char* utf8, int length);
  virtual bool emit_open_tag(markup_writer& out) const;
  virtual void emit_close_tag(markup_writer& out) const;
  virtual void emit_children(markup_writer& out) const;

  // Attribute and state hooks.
  virtual bool has_both_classes(const char* a, const char* b) const { return has_class(a) && has_class(b); }

  // Style.
  virtual html::style* resolved_style();
  virtual html::style* resolved_style_for(view* v, document* d);
  virtual style_provider* as_style_provider();
  virtual html::style* parent_style(view* v);
  virtual void ensure_style_and_update(view* v);
  virtual void reset_style(view* v);
  virtual html::style* refreshed_style(view* v);
  virtual void apply_presentational_attributes(tool::handle<style_prop_list>& holder, view* v, document* d);
  virtual html::style* apply_runtime_styles(view* v, document* d, bool notify);
  virtual void update_runtime_styles(view* v, runtime_style_modifier& modifier, bool only_if_present);
  virtual html::style* shared_style();
  virtual void collect_style_rules(tool::handle<html::style>& result, view* v, document* d, match_list& list);
  virtual void compute_style(view* v, document* d);
  virtual html::style* compute_style_variant(tool::handle<html::style>& result, view* v, int extra);
  virtual void apply_style_change(view* v, document* d);
  virtual void fix_up_style(view* v, document* d, html::style* s);
  virtual int control_type() const;
  virtual int control_type_in(view* v);
  virtual bool reserved_value();

  // Accessibility.
  virtual tool::handle<element> acc_navigate(int direction);
  virtual bool acc_name(view* v, tool::ustring& out);
  virtual bool acc_description(view* v, tool::ustring& out);
  virtual bool acc_query_behaviors(view* v, tool::ustring& out);
  virtual bool acc_children(tool::array<tool::handle<element>>& list);
  virtual void acc_focus(element*& out, view* v);
  virtual bool has_single_text_child() const;
  virtual bool acc_accepts(view* v);
  virtual bool acc_state(view* v, uint64_t& state);
  virtual element* acc_hit_test(view* v, int x, int y);
  virtual bool acc_fire_event(event_target* target);
  virtual int aria_live() const;

  // Layout record: the child pass that tells the view again about styles binding
  // script prototypes.
  virtual void update_prototype(view* v);

  // Sizes: the block kinds resolve their edges; a plain element has none to resolve.
  virtual void resolve_horizontal_edges(view*) {}
  virtual void resolve_vertical_edges(view*) {}
  // The size a behavior gives the element; int_unset without one.
  virtual int natural_width(view* v);
  virtual int natural_height(view* v);

  // Hit testing and caret.
  virtual bookmark position_at_point(view* v, int x, int y);
  virtual bool caret_metrics(view* v, const bookmark& at, html::caret_metrics& out);
  virtual bool style_predicate(view* v, int predicate) const;

  // Measuring steps: the block kinds measure and place; a plain element answers 0,
  // false or nothing.
  virtual void update_scrollbars(view* v);
  // Runs update_scrollbars later, as a deferred call of the view; true.
  virtual bool update_scrollbars_deferred(view* v);
  // Lay the content out at a width (answering the content height) or at a height
  // (answering the content width).
  virtual int layout_width(view*, int /*width*/) { return 0; }
  virtual int layout_height(view*, int /*height*/) { return 0; }
  virtual int measure_height(view*, int /*width*/) { return 0; }
  virtual int measure_width(view*) { return 0; }
  virtual bool float_into_parent(view*) { return false; }
  virtual bool check_overflow_mode(view*) { return false; }
  virtual void ensure_measured(view*) {}
  virtual bool compute_placement(view*) { return false; }
  virtual bool visit_layout_children(element_predicate&) { return false; }
  virtual void notify_table_changed(view*) {}
  virtual bool reserved_hook_b() { return false; }
  virtual void place_floats(view*) {}

  // Grid and table queries: a block presents the items of its flow as a grid; a plain
  // element has no grid.
  virtual int row_count() { return 0; }
  virtual int column_count() { return 0; }
  virtual void row_items(int /*row*/, tool::array<tool::handle<element>>& /*out*/) {}
  virtual void column_items(int /*column*/, tool::array<tool::handle<element>>& /*out*/) {}
  virtual bool column_extent(int /*column*/, int& /*start*/, int& /*end*/) { return false; }
  virtual bool row_extent(int /*row*/, int& /*start*/, int& /*end*/) { return false; }
  virtual bool row_at(view*, int /*y*/, int& /*index*/) { return false; }
  virtual bool column_at(view*, int /*x*/, int& /*index*/) { return false; }
  virtual element* cell_at(int /*row*/, int /*column*/) { return nullptr; }
  // The first grid place whose cell is the element; false when none.
  virtual bool find_cell(const element* cell, int& row, int& column);

  // Caret motion.
  virtual bool move_caret(view* v, bookmark& position, int kind);

  // Drawing: the block kinds and the view paint; a plain element draws nothing itself.
  virtual void end_paint(view*, gool::graphics*) {}
  virtual bool draw_content(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool draw_positioned(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool draw_background(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool draw_outline(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool draw_foreground(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool draw_flow(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool draw_border(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool draw_children(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool draw_selection(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool draw_generated(view*, gool::graphics*, int /*x*/, int /*y*/) { return false; }
  virtual bool is_image_block() const { return false; }
  virtual gool::image* fore_image_source(view* v);
  virtual gool::image* back_image_source(view* v);
  virtual void transform_matrix(view* v, float m[6]) const;
  virtual void invalidate_ink(view* v);
  virtual void table_layout_hook(view*) {}

  // Events, resources and values.
  virtual int baseline_offset(view* v);
  virtual void on_data_arrived(view* v, request* r);
  virtual void on_data_request(view* v, request* r);
  virtual void on_script_value_changed(view* v, const tool::value& value);
  virtual void for_each_image(view* v, const std::function<void(gool::image*)>& f);
  virtual bool evaluate_expression(tool::value& out, const tool::value& expression, uint32_t a, uint32_t b);
  // Hand the element and the event to the view's two element-event handlers.
  virtual bool accept_a(view* v, event& e);
  virtual bool accept_b(view* v, event& e);
  virtual bool handle_scroll_query(view* v, event_scroll& e);
  // The element's behaviors in chain order; the first that handles it ends the walk.
  virtual bool handle_behavior_event(view* v, event_behavior& e);
  virtual bool handle_scroll_event(view* v, event_scroll& e);
  virtual bool handle_focus_event(view* v, event_focus& e);
  virtual bool handle_key_event(view* v, event_key& e);
  virtual bool handle_mouse_event(view* v, event_mouse& e);
  virtual bool handle_other_event(view* v, event& e);
  // Each element child once: it handles the event itself (unless it is the source) and
  // passes it on to its own children when it did not handle it.
  virtual bool broadcast_event(view* v, event_behavior& e);
  virtual bool handle_layout_event(view* v, event& e);
  virtual bool can_receive_input(view* v);
  virtual element* load_resource(view* v, const tool::url& url, resource_load_result& result);
  // The window the view keeps for this element (popup, frame or child); null when none.
  virtual iwindow* accept_visitor(view* v);
  virtual element* scroll_container(view* v, bool include_self);
  virtual element* find_handler_ancestor(view* v, int argument, bool include_self);
  // The window of the nearest element that has one; null stands for the view itself.
  virtual iwindow* find_in_ancestors(view* v, bool include_self);
  virtual bool post_layout_step(view* v, element* e, uint32_t a, uint32_t b);
  virtual bool fits_in_ancestors(view* v);
  virtual bool set_value_through_view(view* v, const tool::value& value, int flag);
  virtual bool value_via_view(view* v, tool::value& out, int flag);
  virtual bool css_variable(tool::value& result, int name, const html::style* s);
  virtual bool behavior_claims(view* v);
  // Nothing for an element; a document drops its device-dependent drawing resources.
  virtual void drop_device_resources() {}
  virtual void spell_check(view* v, tool::spell_checker* checker);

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
