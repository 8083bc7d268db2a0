/*
 * Checks how a gui_view routes mouse and key events. Each event makes a sinking pass from the view
 * through window-level behaviors and the element chain down to the target, then a bubbling pass
 * back up. recording_view and window_behavior append one journal line per call, and each element
 * line carries its name, a handled mark and the mapped position. tree builds root, body and button
 * under one view, so each test can compare the journal with the exact order expected.
 */
#include <gtest/gtest.h>

#include "engine/foundation/ctl.h"
#include "engine/foundation/ext_ctl.h"
#include "engine/foundation/tests/fake_element.h"

namespace html {
namespace {

using testing::fake_element;
using journal_t = std::vector<std::string>;

class recording_view : public gui_view {
public:
  explicit recording_view(journal_t* j) : journal(j) {}
  // Both handlers log and return false, so the view itself never marks an event handled.
  bool handle_mouse(gui_view*, event_target*, event_mouse& e) override { return log("view", e); }
  bool handle_key(gui_view*, event_target*, event_key& e) override { return log("view", e); }
  bool log(const char* who, const event& e) {
    journal->push_back(std::string(e.is_sinking() ? "sink " : "bubble ") + who);
    return false;
  }
  journal_t* journal;
};

class window_behavior : public ctl {
public:
  // subscription holds the event groups the behavior hears, and answer is what it returns for each
  // of them.
  window_behavior(journal_t* j, uint32_t mask, bool answer) : journal(j), handles(answer) { subscription = mask; }
  tool::string get_name() const override { return tool::string("window-level"); }
  int get_type() const override { return ctl_none; }
  bool handle_mouse(gui_view*, event_target*, event_mouse& e) override { return log(e); }
  bool handle_key(gui_view*, event_target*, event_key& e) override { return log(e); }
  bool log(const event& e) {
    journal->push_back(std::string(e.is_sinking() ? "sink " : "bubble ") + "window");
    return handles;
  }
  journal_t* journal;
  bool handles;
};

struct tree {
  journal_t journal;
  tool::handle<recording_view> view{new recording_view(&journal)};
  tool::handle<fake_element> root{new fake_element("root", nullptr, view.ptr(), &journal)};
  tool::handle<fake_element> body{new fake_element("body", root.ptr(), view.ptr(), &journal)};
  tool::handle<fake_element> button{new fake_element("button", body.ptr(), view.ptr(), &journal)};
  tree() {
    // Offsets add up down the chain, so a point at 100,100 in root is 90,80 in body and 85,75 in
    // button.
    body->offset = {10, 20};
    button->offset = {5, 5};
  }
  ~tree() { view->window_behaviors.release(); }
};

TEST(EventDispatch, MouseRunsBothPhasesAndMapsPositions) {
  tree t;
  t.view->window_behaviors = new window_behavior(&t.journal, group_mouse, false);
  // Body answers true in the sinking pass, so every later line shows the event as handled. Both
  // passes still run to the end, and dispatch returns true.
  t.body->handles = true;
  event_mouse e(t.button.ptr(), 4, {100, 100}, 1, 0);
  EXPECT_TRUE(t.view->dispatch_mouse_event(t.button.ptr(), e));
  const journal_t expected = {
      "sink view",   "sink window",  "sink root @100,100", "sink body @90,80", "sink button (handled) @85,75",
      "bubble button (handled) @85,75", "bubble body (handled) @90,80", "bubble root (handled) @100,100",
      "bubble window", "bubble view",
  };
  EXPECT_EQ(t.journal, expected);
  // After dispatch the event is left in the bubbling phase.
  EXPECT_FALSE(e.is_sinking());
}

TEST(EventDispatch, WindowLevelBehaviorsNeedTheGroupBit) {
  tree t;
  // The behavior subscribes only to key events, so it never hears the mouse event. For the key
  // event its true answer makes dispatch return true.
  t.view->window_behaviors = new window_behavior(&t.journal, group_key, true);
  event_mouse e(t.button.ptr(), 2, {0, 0}, 0, 0);
  EXPECT_FALSE(t.view->dispatch_mouse_event(t.button.ptr(), e));
  for (const std::string& line : t.journal) EXPECT_EQ(line.find("window"), std::string::npos);
  event_key k(t.button.ptr(), 0, 13, 0);
  EXPECT_TRUE(t.view->dispatch_key_event(t.button.ptr(), k, false));
}

TEST(EventDispatch, DisabledAncestorsAndDetachedTargets) {
  tree t;
  t.body->disabled = true;
  event_mouse e(t.button.ptr(), 4, {0, 0}, 1, 0);
  // Dispatch returns false because nothing handles the event.
  EXPECT_FALSE(t.view->dispatch_mouse_event(t.button.ptr(), e));
  // The deepest element with nothing disabled above it (root) becomes the target.
  const journal_t expected = {"sink view", "sink root @0,0", "bubble root @0,0", "bubble view"};
  EXPECT_EQ(t.journal, expected);

  t.journal.clear();
  t.root->disabled = true;
  // With root disabled too, no element qualifies and even the view is not told.
  EXPECT_FALSE(t.view->dispatch_mouse_event(t.button.ptr(), e));
  EXPECT_TRUE(t.journal.empty());

  tool::handle<fake_element> stray(new fake_element("stray", nullptr, nullptr, &t.journal));
  // An element with no view, or no element at all, is refused without logging anything.
  EXPECT_FALSE(t.view->dispatch_mouse_event(stray.ptr(), e));
  EXPECT_FALSE(t.view->dispatch_mouse_event(nullptr, e));
  EXPECT_TRUE(t.journal.empty());
}

TEST(EventDispatch, PopupElementsRouteThroughTheirOwner) {
  tree t;
  tool::handle<fake_element> popup(new fake_element("popup", nullptr, t.view.ptr(), &t.journal));
  // The popup has no parent, so dispatch follows popup_owner into the tree; disabling body then
  // makes root the target, as it would for body's own children.
  popup->popup_owner = t.body.ptr();
  t.body->disabled = true;
  event_mouse e(popup.ptr(), 4, {0, 0}, 1, 0);
  EXPECT_FALSE(t.view->dispatch_mouse_event(popup.ptr(), e));
  ASSERT_EQ(t.journal.size(), 4u);
  EXPECT_EQ(t.journal[1], "sink root @0,0");
}

TEST(EventDispatch, EventsRootCapturesEventsAimedOutside) {
  tree t;
  tool::handle<fake_element> dialog(new fake_element("dialog", t.root.ptr(), t.view.ptr(), &t.journal));
  // The button lies outside the dialog, so the mouse event is redirected and the element chain
  // ends at dialog.
  t.view->events_root = dialog.ptr();
  event_mouse e(t.button.ptr(), 4, {0, 0}, 1, 0);
  t.view->dispatch_mouse_event(t.button.ptr(), e);
  const journal_t expected = {"sink view", "sink root @0,0", "sink dialog @0,0", "bubble dialog @0,0",
                              "bubble root @0,0", "bubble view"};
  EXPECT_EQ(t.journal, expected);

  // A bubbling key event goes to the events root first; handled there, it stops.
  t.journal.clear();
  dialog->handles = true;
  event_key k(t.button.ptr(), 0, 13, 0);
  EXPECT_TRUE(t.view->dispatch_key_event(t.button.ptr(), k, false));
  EXPECT_EQ(t.journal.back(), "bubble view");
  for (const std::string& line : t.journal) EXPECT_EQ(line.find("button"), std::string::npos);
}

TEST(EventDispatch, KeyEventsGoToTheEffectiveTargetWhenAsked) {
  tree t;
  t.button->disabled = true;
  event_key k(t.button.ptr(), 0, 13, 0);
  // With the last flag true, the disabled button is replaced as key target by its enabled
  // ancestor, body.
  t.view->dispatch_key_event(t.button.ptr(), k, true);
  const journal_t expected = {"sink view", "sink root", "sink body", "bubble body", "bubble root", "bubble view"};
  EXPECT_EQ(t.journal, expected);
  t.journal.clear();
  t.view->dispatch_key_event(t.button.ptr(), k, false);
  EXPECT_EQ(t.journal.size(), 8u);  // without the flag the disabled target is offered too
}

// A host procedure attached to the whole view acts as a window-level behavior: it hears
// the mouse event in both phases, and its answer marks the event handled for the rest.
TEST(EventDispatch, HostProcedureActsAsAWindowLevelBehavior) {
  tree t;
  struct host_log {
    journal_t* journal;
    // Turns host calls into journal lines: mouse calls log their phase and answer 1, which marks
    // the event handled.
    static int32_t proc(void* tag, void* element, uint32_t group, void* params) {
      auto* self = static_cast<host_log*>(tag);
      if (group == group_mouse) {
        auto* m = static_cast<host_params::mouse*>(params);
        self->journal->push_back(std::string(m->code & event_sinking ? "sink" : "bubble") + " host");
        return 1;
      }
      if (group == host_subscription_request) return 0;  // keeps the mask it was given
      (void)element;
      return 0;
    }
  } host{&t.journal};
  // attach_window_handler wraps the procedure as a window-level behavior subscribed to
  // group_mouse.
  ASSERT_TRUE(attach_window_handler(t.view.ptr(), &host_log::proc, &host, group_mouse));
  EXPECT_EQ(t.view->window_behaviors->subscription, uint32_t(group_mouse));
  event_mouse e(t.button.ptr(), 4, {0, 0}, 1, 0);
  EXPECT_TRUE(t.view->dispatch_mouse_event(t.button.ptr(), e));
  ASSERT_EQ(t.journal.size(), 10u);
  EXPECT_EQ(t.journal[1], "sink host");
  // The host answered in the sinking pass before root, so root already sees the event as handled.
  EXPECT_EQ(t.journal[2], "sink root (handled) @0,0");
  EXPECT_EQ(t.journal[8], "bubble host");

  // Key events are not in its mask; after detaching it hears nothing.
  t.journal.clear();
  event_key k(t.button.ptr(), 0, 13, 0);
  t.view->dispatch_key_event(t.button.ptr(), k, false);
  // Eight lines, as with no window behavior at all, since key events are outside the host's mask.
  EXPECT_EQ(t.journal.size(), 8u);
  EXPECT_TRUE(detach_window_handler(t.view.ptr(), &host_log::proc, &host));
  // A second detach finds nothing and returns false, and the view is left without window
  // behaviors.
  EXPECT_FALSE(detach_window_handler(t.view.ptr(), &host_log::proc, &host));
  EXPECT_FALSE(t.view->window_behaviors);
}

}  // namespace
}  // namespace html
