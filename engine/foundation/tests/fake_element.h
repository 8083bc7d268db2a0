// A stand-in element for foundation tests: a counted node with a parent, a view, an
// offset inside the view, and a journal of the events offered to it.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/event_input.h"
#include "engine/foundation/gui_view.h"

namespace html {
namespace testing {

// Reference counting goes to tool::resource, and the event_target hooks answer from the public
// fields below, so a test can set disabled, read-only, size, offset, popup owner and handling
// directly.
class fake_element : public tool::resource, public event_target {
public:
  fake_element(std::string name, fake_element* parent, gui_view* view, std::vector<std::string>* journal)
      : name_(std::move(name)), parent_(parent), view_(view), journal_(journal) {}

  long add_ref() override { return tool::resource::add_ref(); }
  long release() override { return tool::resource::release(); }
  event_target* parent_target() const override { return parent_; }
  // Routing prefers popup_owner over the tree parent, so a popup's events travel to the element
  // that opened it, while parent_target still reports the tree parent.
  event_target* routing_parent() const override { return popup_owner ? popup_owner : parent_; }
  gui_view* attached_view() const override { return view_; }
  bool is_disabled() const override { return disabled; }
  bool is_read_only() const override { return read_only; }
  // Subtracts the summed offsets of this element and every ancestor. For example, a child at 5,5
  // under a parent at 10,0 maps view point 20,20 to 5,15.
  point view_to_local(point p) const override {
    point offset = view_offset();
    return {p.x - offset.x, p.y - offset.y};
  }
  bool on_mouse(gui_view*, event_mouse& e) override {
    log(e, e.pos);
    return handles;
  }
  bool on_key(gui_view*, event_key& e) override {
    log(e, {});
    return handles;
  }
  point box_size() const override { return size; }
  // Only atom 30 is answered, with value_attribute; every other atom gives an empty string.
  tool::ustring attribute_text(int atom) const override { return atom == 30 ? value_attribute : tool::ustring(); }
  void set_hosts_window(bool hosts) override { hosts_window = hosts; }
  // No script host in the foundation tests.
  bool target_script_object(void*, qjs::hvalue&) override { return false; }

  // Sums offsets recursively up the parent chain; a root returns its own offset.
  point view_offset() const {
    point p = offset;
    if (parent_) {
      point q = parent_->view_offset();
      p.x += q.x, p.y += q.y;
    }
    return p;
  }
  const std::string& name() const { return name_; }

  bool disabled = false;
  bool read_only = false;
  bool hosts_window = false;
  point offset;
  point size;
  fake_element* popup_owner = nullptr;
  tool::ustring value_attribute;
  bool handles = false;  // answers "handled" to every event

private:
  // A line records phase, element name, whether the event was already handled on arrival and, for
  // mouse events, the point passed in (e.pos for on_mouse), such as "sink a @5,6". With no
  // journal, nothing is recorded.
  void log(const event& e, point local) {
    if (!journal_) return;
    std::string line = std::string(e.is_sinking() ? "sink " : "bubble ") + name_;
    if (e.is_handled()) line += " (handled)";
    if (e.get_group() == group_mouse) line += " @" + std::to_string(local.x) + "," + std::to_string(local.y);
    journal_->push_back(line);
  }

  std::string name_;
  fake_element* parent_;
  gui_view* view_;
  std::vector<std::string>* journal_;
};

}  // namespace testing
}  // namespace html
