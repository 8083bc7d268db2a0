// Element operations whose work belongs to parts of the engine not built yet: caret
// navigation, the markup writer, style binding, behaviors' element hooks, generated
// content and accessibility, runtime styles, painting, layout's element hooks and the
// element's own event handlers. Each fails loudly with its name until its part lands;
// none pretends to work.
#include "engine/dom/element.h"
#include "engine/dom/not_available.h"

namespace html {

// Every member in this file has the same shape. Its parameters are unnamed, so none is read, and
// its one statement passes operation_not_available the member's fully qualified name as a string
// literal. Renaming or moving a member means changing that literal too, or the report will name
// the wrong entry point.
void element::emit_markup(markup_writer&, int) const { operation_not_available("html::element::emit_markup"); }
// first_position and last_position build no bookmark. The caller reaches operation_not_available
// before any position exists, so neither gives back a bookmark to compare or store.
bookmark element::first_position() { operation_not_available("html::element::first_position"); }
bookmark element::last_position() { operation_not_available("html::element::last_position"); }
// The bookmark and the character are taken by non-const reference as in-out values, but the body
// never writes them, so a caller sees exactly what it passed in.
bool element::step_forward(bookmark&, char16_t&) { operation_not_available("html::element::step_forward"); }
bool element::step_backward(bookmark&, char16_t&) { operation_not_available("html::element::step_backward"); }
// at_start, at_end and clamp_position are const members and leave the element untouched. The
// bookmark is taken by reference but never examined.
bool element::at_start(const bookmark&) const { operation_not_available("html::element::at_start"); }
bool element::at_end(const bookmark&) const { operation_not_available("html::element::at_end"); }
int element::clamp_position(bookmark&) const { operation_not_available("html::element::clamp_position"); }
// is_caret_stop and is_caret_stop_ex share one parameter list, a view and a bookmark. Each reports
// under its own name, which is how a report tells the two apart.
bool element::is_caret_stop(view*, const bookmark&) { operation_not_available("html::element::is_caret_stop"); }
bool element::is_caret_stop_ex(view*, const bookmark&) { operation_not_available("html::element::is_caret_stop_ex"); }
// Both caret-stop members are declared to return a bookmark reference, but the body holds no
// return statement, so callers get no result from it to chain on.
bookmark& element::first_caret_stop(bookmark&, view*) { operation_not_available("html::element::first_caret_stop"); }
bookmark& element::last_caret_stop(bookmark&, view*) { operation_not_available("html::element::last_caret_stop"); }
// None of the view, bookmark, int or ustring pointer is dereferenced here, so a null view or a
// null string pointer leads to the same report.
bool element::move(view*, bookmark&, int, tool::ustring*) { operation_not_available("html::element::move"); }
// No element is created, so no handle comes back to release, and the attribute list is only bound
// by const reference.
tool::handle<element> element::clone_element_with(bool, const attribute_list&) const { operation_not_available("html::element::clone_element_with"); }
tool::string element::selector_text() const { operation_not_available("html::element::selector_text"); }
// The two extent sums take only the view, which is not dereferenced, so a null view reaches the
// same report as a real one.
int element::horizontal_extent_sum(view*) { operation_not_available("html::element::horizontal_extent_sum"); }
int element::vertical_extent_sum(view*) { operation_not_available("html::element::vertical_extent_sum"); }
// Neither the id nor the element to search under is read, so an empty id or a null start leads to
// the same call.
element* element::find_by_id_in(const tool::ustring&, element*) { operation_not_available("html::element::find_by_id_in"); }
// next_in_layout and prev_in_layout are const and take no arguments, so the report is their only
// effect.
element* element::next_in_layout() const { operation_not_available("html::element::next_in_layout"); }
element* element::prev_in_layout() const { operation_not_available("html::element::prev_in_layout"); }
// The ranged caret-stop members take the bookmark to fill first and the two range ends after the
// view. The range ends are const and are not compared here.
bookmark& element::first_caret_stop_in_range(bookmark&, view*, const bookmark&, const bookmark&) { operation_not_available("html::element::first_caret_stop_in_range"); }
bookmark& element::last_caret_stop_in_range(bookmark&, view*, const bookmark&, const bookmark&) { operation_not_available("html::element::last_caret_stop_in_range"); }
// In inherited_query, reserved_hook, text_ex, set_text_ex and set_html the report is the only
// statement. set_html's char pointer and length are not read, so a null pointer with any length
// behaves the same.
bool element::inherited_query(view*, int, tool::value&) { operation_not_available("html::element::inherited_query"); }
bool element::reserved_hook() { operation_not_available("html::element::reserved_hook"); }
tool::ustring element::text_ex(view*) { operation_not_available("html::element::text_ex"); }
void element::set_text_ex(view*, const tool::ustring&) { operation_not_available("html::element::set_text_ex"); }
void element::set_html(view*, const char*, int) { operation_not_available("html::element::set_html"); }
// emit_open_tag, emit_close_tag and emit_children are const and take the writer by reference, like
// emit_markup. No text reaches the writer from any of them.
bool element::emit_open_tag(markup_writer&) const { operation_not_available("html::element::emit_open_tag"); }
void element::emit_close_tag(markup_writer&) const { operation_not_available("html::element::emit_close_tag"); }
void element::emit_children(markup_writer&) const { operation_not_available("html::element::emit_children"); }
// From here to fix_up_style, none of the style members looks at its view or document argument, so
// passing null for either does not change the outcome.
html::style* element::resolved_style() { operation_not_available("html::element::resolved_style"); }
html::style* element::resolved_style_for(view*, document*) { operation_not_available("html::element::resolved_style_for"); }
style_provider* element::as_style_provider() { operation_not_available("html::element::as_style_provider"); }
html::style* element::parent_style(view*) { operation_not_available("html::element::parent_style"); }
void element::ensure_style_and_update(view*) { operation_not_available("html::element::ensure_style_and_update"); }
void element::reset_style(view*) { operation_not_available("html::element::reset_style"); }
html::style* element::refreshed_style(view*) { operation_not_available("html::element::refreshed_style"); }
// The property list arrives as a handle by reference, which a caller may expect to be filled, but
// the body leaves it as passed.
void element::apply_presentational_attributes(tool::handle<style_prop_list>&, view*, document*) { operation_not_available("html::element::apply_presentational_attributes"); }
html::style* element::apply_runtime_styles(view*, document*, bool) { operation_not_available("html::element::apply_runtime_styles"); }
void element::update_runtime_styles(view*, runtime_style_modifier&, bool) { operation_not_available("html::element::update_runtime_styles"); }
html::style* element::shared_style() { operation_not_available("html::element::shared_style"); }
// Both the style handle and the match list are left as the caller passed them.
void element::collect_style_rules(tool::handle<html::style>&, view*, document*, match_list&) { operation_not_available("html::element::collect_style_rules"); }
void element::compute_style(view*, document*) { operation_not_available("html::element::compute_style"); }
html::style* element::compute_style_variant(tool::handle<html::style>&, view*, int) { operation_not_available("html::element::compute_style_variant"); }
void element::apply_style_change(view*, document*) { operation_not_available("html::element::apply_style_change"); }
void element::fix_up_style(view*, document*, html::style*) { operation_not_available("html::element::fix_up_style"); }
// control_type and control_type_in yield no int here. element::is_input_control answers from tag
// ids instead of calling them.
int element::control_type() const { operation_not_available("html::element::control_type"); }
int element::control_type_in(view*) { operation_not_available("html::element::control_type_in"); }
bool element::reserved_value() { operation_not_available("html::element::reserved_value"); }
// From acc_navigate to aria_live, the accessibility members take their outputs by reference
// (ustring, child array, element pointer, state word) and never write them.
tool::handle<element> element::acc_navigate(int) { operation_not_available("html::element::acc_navigate"); }
bool element::acc_name(view*, tool::ustring&) { operation_not_available("html::element::acc_name"); }
bool element::acc_description(view*, tool::ustring&) { operation_not_available("html::element::acc_description"); }
bool element::acc_query_behaviors(view*, tool::ustring&) { operation_not_available("html::element::acc_query_behaviors"); }
bool element::acc_children(tool::array<tool::handle<element>>&) { operation_not_available("html::element::acc_children"); }
// The element pointer is taken by reference, so the caller's pointer stays exactly as it was, null
// included.
void element::acc_focus(element*&, view*) { operation_not_available("html::element::acc_focus"); }
bool element::has_single_text_child() const { operation_not_available("html::element::has_single_text_child"); }
bool element::acc_accepts(view*) { operation_not_available("html::element::acc_accepts"); }
bool element::acc_state(view*, uint64_t&) { operation_not_available("html::element::acc_state"); }
// The two ints are unread, so no coordinate range is checked.
element* element::acc_hit_test(view*, int, int) { operation_not_available("html::element::acc_hit_test"); }
bool element::acc_fire_event(event_target*) { operation_not_available("html::element::acc_fire_event"); }
int element::aria_live() const { operation_not_available("html::element::aria_live"); }
// position_at_point, caret_metrics and move_caret report like the caret members above.
// caret_metrics leaves its output structure unwritten.
bookmark element::position_at_point(view*, int, int) { operation_not_available("html::element::position_at_point"); }
bool element::caret_metrics(view*, const bookmark&, html::caret_metrics&) { operation_not_available("html::element::caret_metrics"); }
bool element::style_predicate(view*, int) const { operation_not_available("html::element::style_predicate"); }
// From update_scrollbars to baseline_offset the view pointer is never dereferenced.
// transform_matrix does not write through its float pointer, so the caller's buffer keeps its
// contents.
void element::update_scrollbars(view*) { operation_not_available("html::element::update_scrollbars"); }
bool element::move_caret(view*, bookmark&, int) { operation_not_available("html::element::move_caret"); }
gool::image* element::fore_image_source(view*) { operation_not_available("html::element::fore_image_source"); }
gool::image* element::back_image_source(view*) { operation_not_available("html::element::back_image_source"); }
void element::transform_matrix(view*, float*) const { operation_not_available("html::element::transform_matrix"); }
void element::invalidate_ink(view*) { operation_not_available("html::element::invalidate_ink"); }
int element::baseline_offset(view*) { operation_not_available("html::element::baseline_offset"); }
// Neither the request nor the view is touched by on_data_arrived or on_data_request.
void element::on_data_arrived(view*, request*) { operation_not_available("html::element::on_data_arrived"); }
void element::on_data_request(view*, request*) { operation_not_available("html::element::on_data_request"); }
void element::on_script_value_changed(view*, const tool::value&) { operation_not_available("html::element::on_script_value_changed"); }
// The supplied function is never called, so it sees no image.
void element::for_each_image(view*, const std::function<void(gool::image*)>&) { operation_not_available("html::element::for_each_image"); }
// The result value is left unwritten, and the two uint32_t arguments are not read.
bool element::evaluate_expression(tool::value&, const tool::value&, uint32_t, uint32_t) { operation_not_available("html::element::evaluate_expression"); }
// The scroll, focus, key, mouse, other and layout handlers take their event by non-const
// reference, and none alters it before the report.
bool element::handle_scroll_query(view*, event_scroll&) { operation_not_available("html::element::handle_scroll_query"); }
bool element::handle_scroll_event(view*, event_scroll&) { operation_not_available("html::element::handle_scroll_event"); }
bool element::handle_focus_event(view*, event_focus&) { operation_not_available("html::element::handle_focus_event"); }
bool element::handle_key_event(view*, event_key&) { operation_not_available("html::element::handle_key_event"); }
bool element::handle_mouse_event(view*, event_mouse&) { operation_not_available("html::element::handle_mouse_event"); }
bool element::handle_other_event(view*, event&) { operation_not_available("html::element::handle_other_event"); }
bool element::handle_layout_event(view*, event&) { operation_not_available("html::element::handle_layout_event"); }
// is_focusable works from state bits and tab_index without calling this.
bool element::can_receive_input(view*) { operation_not_available("html::element::can_receive_input"); }
// The resource_load_result is left as passed.
element* element::load_resource(view*, const tool::url&, resource_load_result&) { operation_not_available("html::element::load_resource"); }
element* element::scroll_container(view*, bool) { operation_not_available("html::element::scroll_container"); }
element* element::find_handler_ancestor(view*, int, bool) { operation_not_available("html::element::find_handler_ancestor"); }
iwindow* element::find_in_ancestors(view*, bool) { operation_not_available("html::element::find_in_ancestors"); }
// post_layout_step through css_variable report the same way. The value outputs of value_via_view
// and css_variable keep whatever the caller had.
bool element::post_layout_step(view*, element*, uint32_t, uint32_t) { operation_not_available("html::element::post_layout_step"); }
bool element::fits_in_ancestors(view*) { operation_not_available("html::element::fits_in_ancestors"); }
bool element::set_value_through_view(view*, const tool::value&, int) { operation_not_available("html::element::set_value_through_view"); }
bool element::value_via_view(view*, tool::value&, int) { operation_not_available("html::element::value_via_view"); }
bool element::css_variable(tool::value&, int, const html::style*) { operation_not_available("html::element::css_variable"); }
// spell_check's checker pointer is not used.
bool element::behavior_claims(view*) { operation_not_available("html::element::behavior_claims"); }
void element::spell_check(view*, tool::spell_checker*) { operation_not_available("html::element::spell_check"); }

}  // namespace html
