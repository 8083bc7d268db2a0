#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/tests/dom_fixture.h"
#include "engine/foundation/ctl.h"
#include "engine/foundation/event_input.h"

namespace html {
namespace {

using testing::make_box;
using testing::shown_document;

struct journal {
  std::vector<std::string> lines;
};

class recording_behavior : public ctl {
public:
  recording_behavior(journal* j, const char* name, bool handles) : j_(j), name_(name), handles_(handles) {}
  tool::string get_name() const override { return tool::string(name_); }
  int get_type() const override { return ctl_none; }
  bool handle_mouse(gui_view*, event_target*, event_mouse& e) override {
    if (e.is_sinking()) return false;
    j_->lines.push_back(std::string(name_) + " @" + std::to_string(e.pos.x) + "," + std::to_string(e.pos.y));
    return handles_;
  }
  void detach(gui_view*, event_target* t) override {
    j_->lines.push_back(std::string(name_) + " detached from " +
                        tool::to_utf8(t->attribute_text(attr::a_id)).c_str());
  }

private:
  journal* j_;
  const char* name_;
  bool handles_;
};

TEST(ElementEventTarget, OneCountOneWeakProxyAndTheHostHandle) {
  tool::handle<element> e(new element(tag::t_div));
  event_target* t = e.ptr();
  EXPECT_EQ(t->add_ref(), 2);
  EXPECT_EQ(e->release(), 1);

  tool::weak_handle<event_target> as_target(t);
  tool::weak_handle<element> as_element(e.ptr());
  EXPECT_EQ(as_target.proxy(), as_element.proxy());
  EXPECT_EQ(from_host_handle(host_handle(t)), t);
  EXPECT_EQ(static_cast<element*>(from_host_handle(host_handle(t))), e.ptr());

  e.release();
  EXPECT_EQ(as_target.ptr(), nullptr);
  EXPECT_EQ(as_element.ptr(), nullptr);
}

TEST(ElementEventTarget, ParentsViewAttributesAndWindowFlag) {
  shown_document d;
  tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 200, 100);
  tool::handle<element> popup = make_box(tag::t_div, body.ptr(), 0, 0, 10, 10);
  tool::handle<element> owner = make_box(tag::t_button, body.ptr(), 0, 0, 10, 10);
  popup->set_attr(attr::a_id, u"p", nullptr);

  EXPECT_EQ(popup->parent_target(), body.ptr());
  EXPECT_EQ(popup->routing_parent(), body.ptr());
  ASSERT_TRUE(popup->set_ui_owner(owner.ptr()));
  EXPECT_EQ(popup->routing_parent(), owner.ptr());
  EXPECT_EQ(popup->attached_view(), static_cast<gui_view*>(d.v.ptr()));
  EXPECT_EQ(tool::to_utf8(popup->attribute_text(attr::a_id)), "p");
  EXPECT_TRUE(popup->attribute_text(attr::a_class).is_empty());

  popup->set_hosts_window(true);
  EXPECT_TRUE(popup->flags & element_flag::hosts_window);
  popup->set_hosts_window(false);
  EXPECT_FALSE(popup->flags & element_flag::hosts_window);

  tool::handle<element> loose(new element(tag::t_div));
  EXPECT_EQ(loose->attached_view(), nullptr);
}

TEST(ElementEventTarget, ViewDispatchReachesBehaviorsWithLocalPositions) {
  shown_document d;
  journal j;
  tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 8, 8, 300, 200);
  tool::handle<element> panel = make_box(tag::t_div, body.ptr(), 20, 30, 100, 100);
  tool::handle<element> button = make_box(tag::t_button, panel.ptr(), 5, 6, 40, 20);
  panel->layout->scroll_y = 10;  // the panel's content is scrolled up by 10
  panel->behaviors = new recording_behavior(&j, "first", false);
  panel->behaviors->next = new recording_behavior(&j, "second", true);
  button->behaviors = new recording_behavior(&j, "button", false);

  EXPECT_EQ(button->view_to_local(point{100, 100}), (point{100 - 33, 100 - 34}));
  event_mouse e(button.ptr(), 1, point{100, 100}, 1, 0);
  EXPECT_TRUE(d.v->dispatch_mouse_event(button.ptr(), e));
  const std::vector<std::string> expected = {"button @67,66", "first @72,62", "second @72,62"};
  EXPECT_EQ(j.lines, expected);
}

TEST(ElementEventTarget, TeardownDetachesEveryBehaviorAndEmptiesListeners) {
  shown_document d;
  journal j;
  tool::handle<element> e = make_box(tag::t_div, d.doc.ptr(), 0, 0, 10, 10);
  e->set_attr(attr::a_id, u"x", nullptr);
  e->behaviors = new recording_behavior(&j, "a", false);
  e->behaviors->next = new recording_behavior(&j, "b", false);
  e->listeners.push(tool::handle<tool::resource>(new tool::resource()));
  e->teardown(d.v.ptr());
  const std::vector<std::string> expected = {"a detached from x", "b detached from x"};
  EXPECT_EQ(j.lines, expected);
  EXPECT_FALSE(e->behaviors);
  EXPECT_TRUE(e->listeners.is_empty());
}

}  // namespace
}  // namespace html
