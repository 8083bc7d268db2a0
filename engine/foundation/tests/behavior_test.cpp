/*
 * Tests the behavior that forwards element events to a host procedure, the windowed behavior and
 * the behavior factory registry. A recording host stands in for the host procedure: ext_ctl calls
 * host::proc with the host as tag, the host logs each call and answers either a fixed value or
 * through on_call, which can inspect and write into the parameter block. The subscription mask
 * decides which event groups reach the host at all. The fixture builds a fresh view, fake element
 * and ext_ctl per test, so no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/event_behavior.h"
#include "engine/foundation/event_exchange.h"
#include "engine/foundation/ext_ctl.h"
#include "engine/foundation/request.h"
#include "engine/foundation/windowed.h"
#include "engine/foundation/tests/fake_element.h"

namespace html {
namespace {

using testing::fake_element;

// A host element procedure that records its calls and answers as told.
struct host {
  // One logged call; calls keeps them in the order proc received them.
  struct call {
    void* element;
    uint32_t group;
  };
  std::vector<call> calls;
  // Returned for every group except the subscription request; tests set it to 0 to exercise the
  // unhandled paths.
  int32_t answer = 1;
  uint32_t subscription_answer = 0;  // 0: refuse the subscription request
  // Runs before answer is returned, so it sees and may change the parameters ext_ctl built for
  // that group.
  std::function<void(uint32_t group, void* params)> on_call;

  // Logs every call, subscription requests included, so call counts in the tests always include
  // them.
  static int32_t proc(void* tag, void* element, uint32_t group, void* params) {
    auto* self = static_cast<host*>(tag);
    self->calls.push_back({element, group});
    // Subscription requests are answered here and never reach on_call; a nonzero
    // subscription_answer is written into the mask and accepted with 1.
    if (group == host_subscription_request) {
      if (!self->subscription_answer) return 0;
      static_cast<host_params::subscription*>(params)->mask = self->subscription_answer;
      return 1;
    }
    if (self->on_call) self->on_call(group, params);
    return self->answer;
  }
};

struct fixture {
  host h;
  tool::handle<gui_view> view{new gui_view()};
  tool::handle<fake_element> element{new fake_element("el", nullptr, view.ptr(), nullptr)};
  // The host's address is the tag, which proc casts back to host.
  tool::handle<ext_ctl> behavior{new ext_ctl(&host::proc, &h, ext_ctl::element_level_mask)};
};

TEST(ExtCtl, AttachAsksForTheSubscriptionThenInitialises) {
  fixture f;
  EXPECT_TRUE(f.behavior->attach(f.view.ptr(), f.element.ptr()));
  EXPECT_EQ(f.behavior->subscription, 0xFFFFu);  // the host refused: the mask stays
  // Attach makes exactly two host calls: the subscription request first, then initialisation.
  ASSERT_EQ(f.h.calls.size(), 2u);
  EXPECT_EQ(f.h.calls[0].group, host_subscription_request);
  EXPECT_EQ(f.h.calls[1].group, host_initialization);
  // The host gets the element's host_handle, not the raw element pointer.
  EXPECT_EQ(f.h.calls[1].element, host_handle(f.element.ptr()));

  // A host that accepts the request replaces the mask with its answer.
  f.h.subscription_answer = group_mouse | group_draw;
  f.behavior->attach(f.view.ptr(), f.element.ptr());
  EXPECT_EQ(f.behavior->subscription, uint32_t(group_mouse | group_draw));

  // Preset to 99 so that reading 0 proves detach sent an initialisation call with command 0.
  uint32_t command = 99;
  f.h.on_call = [&](uint32_t group, void* p) {
    if (group == host_initialization) command = static_cast<host_params::initialization*>(p)->command;
  };
  f.behavior->detach(f.view.ptr(), f.element.ptr());
  EXPECT_EQ(command, 0u);

  // With no procedure, attach fails, mouse events go unhandled and there is no asset.
  ext_ctl orphan(nullptr, nullptr, 0xFFFF);
  EXPECT_FALSE(orphan.attach(f.view.ptr(), f.element.ptr()));
  event_mouse m(f.element.ptr(), 4, {}, 1, 0);
  EXPECT_FALSE(orphan.handle_mouse(f.view.ptr(), f.element.ptr(), m));
  EXPECT_EQ(orphan.get_asset(), nullptr);
}

TEST(ExtCtl, TypeNameAndAssetInterface) {
  fixture f;
  f.behavior->name = "native";
  // ext_ctl reports no control type yet counts as external; the windowed behavior is the reverse.
  EXPECT_EQ(f.behavior->get_type(), int(ctl_none));
  EXPECT_TRUE(f.behavior->is_external());
  EXPECT_EQ(f.behavior->get_name(), tool::string("native"));
  tool::handle<behavior::windowed> w(new behavior::windowed(f.view.ptr(), nullptr, f.element.ptr(), 0xFFFF));
  EXPECT_EQ(w->get_type(), int(ctl_window));
  EXPECT_FALSE(w->is_external());
  EXPECT_EQ(w->get_name(), tool::string(" window"));

  // The plain table reaches the same single count as the handles do.
  tool::hom_asset_t* plain = w->ctl::get_asset();
  // add_ref and a matched get_interface each add one to the same count the handles use; the two
  // releases bring it back.
  long before = w->ref_count();
  plain->klass->add_ref(plain);
  EXPECT_EQ(w->ref_count(), before + 1);
  void* out = nullptr;
  EXPECT_EQ(plain->klass->get_interface(plain, "hyvane.om.asset1", &out), 1);
  EXPECT_EQ(w->ref_count(), before + 2);
  EXPECT_EQ(plain->klass->get_interface(plain, "other", &out), 0);
  plain->klass->release(plain);
  plain->klass->release(plain);
  EXPECT_EQ(w->ref_count(), before);
  EXPECT_EQ(plain->klass->get_passport(plain), nullptr);
}

TEST(ExtCtl, MouseKeyFocusAndBehaviorWriteBacks) {
  fixture f;
  // Checks what ext_ctl passed (x from the event position, cursor type -1) and writes results back
  // for each group.
  f.h.on_call = [&](uint32_t group, void* p) {
    switch (group) {
      case group_mouse: {
        auto* m = static_cast<host_params::mouse*>(p);
        EXPECT_EQ(m->x, 3);
        EXPECT_EQ(m->cursor_type, -1);
        m->cursor_type = 2;
        m->dragging = host_handle(f.element.ptr());
        m->dragging_mode = 5;
        break;
      }
      case group_key: {
        auto* k = static_cast<host_params::key*>(p);
        k->key_code = 66;
        k->keyboard_state = 4;
        break;
      }
      case group_focus: static_cast<host_params::focus*>(p)->cancel = 1; break;
      case group_behavior_event: {
        auto* b = static_cast<host_params::behavior_event*>(p);
        EXPECT_EQ(std::u16string(b->name), u"custom");
        b->data = tool::value::make_int(42);
        b->source = host_handle(f.element.ptr());
        break;
      }
    }
  };
  event_mouse m(f.element.ptr(), 4, {3, 4}, 1, 0);
  EXPECT_TRUE(f.behavior->handle_mouse(f.view.ptr(), f.element.ptr(), m));
  // A handled mouse event builds a cursor from type 2 and turns the dragging handle back into the
  // element.
  ASSERT_TRUE(m.cursor);
  EXPECT_EQ(m.cursor->type(), 2);
  EXPECT_EQ(m.dragging.ptr(), f.element.ptr());
  EXPECT_EQ(m.dragging_mode, 5u);

  // Key, focus and behavior write-backs happen even when the host does not handle.
  f.h.answer = 0;
  event_key k(f.element.ptr(), 0, 65, 0);
  EXPECT_FALSE(f.behavior->handle_key(f.view.ptr(), f.element.ptr(), k));
  EXPECT_EQ(k.key_code, 66u);
  EXPECT_EQ(k.keyboard_state, 4u);
  event_focus fe(f.element.ptr(), 2, 0);
  EXPECT_FALSE(f.behavior->handle_focus(f.view.ptr(), f.element.ptr(), fe));
  EXPECT_TRUE(fe.code & event_cancelled);
  event_behavior be(nullptr, f.element.ptr(), 0xF0, 0);
  be.name = u"custom";
  EXPECT_FALSE(f.behavior->handle_behavior_event(f.view.ptr(), f.element.ptr(), be));
  EXPECT_EQ(be.get_data().get_int(), 42);
  EXPECT_EQ(be.get_source(), f.element.ptr());

  // Unhandled mouse events keep their cursor.
  event_mouse m2(f.element.ptr(), 4, {3, 4}, 1, 0);
  f.behavior->handle_mouse(f.view.ptr(), f.element.ptr(), m2);
  EXPECT_FALSE(m2.cursor);
}

TEST(ExtCtl, SubscriptionGatesGestureExchangeScrollAndMethods) {
  fixture f;
  // Only the mouse group is subscribed, so each call below returns false without calling the host.
  f.behavior->subscription = group_mouse;
  event_scroll s(f.element.ptr(), 6, 1, true, 0, 0);
  event_gesture g(f.element.ptr(), 0, {}, 0);
  event_exchange x(f.element.ptr(), 3, nullptr, {}, 0, nullptr);
  tool::value v;
  bool empty = false;
  EXPECT_FALSE(f.behavior->handle_scroll(f.view.ptr(), f.element.ptr(), s));
  EXPECT_FALSE(f.behavior->handle_gesture(f.view.ptr(), f.element.ptr(), g));
  EXPECT_FALSE(f.behavior->handle_exchange(f.view.ptr(), f.element.ptr(), x));
  EXPECT_FALSE(f.behavior->get_value(f.view.ptr(), f.element.ptr(), v));
  EXPECT_FALSE(f.behavior->set_value(f.view.ptr(), f.element.ptr(), v));
  EXPECT_FALSE(f.behavior->is_empty(f.element.ptr(), empty));
  EXPECT_FALSE(f.behavior->is_focusable(f.element.ptr()));
  EXPECT_TRUE(f.h.calls.empty());

  f.behavior->subscription = group_method_call | group_exchange | group_focus;
  f.h.on_call = [&](uint32_t group, void* p) {
    if (group == group_method_call) {
      auto* record = static_cast<method_params*>(p);
      // The two method records share a header; the method code decides which full type the
      // parameters are.
      if (record->method == method_get_value) static_cast<value_method_params*>(p)->val = tool::value::make_int(7);
      if (record->method == method_is_empty) static_cast<is_empty_method_params*>(p)->answer = 1;
    }
    if (group == group_exchange) static_cast<host_params::exchange*>(p)->mode = 9;
  };
  EXPECT_TRUE(f.behavior->get_value(f.view.ptr(), f.element.ptr(), v));
  EXPECT_EQ(v.get_int(), 7);
  EXPECT_TRUE(f.behavior->is_empty(f.element.ptr(), empty));
  EXPECT_TRUE(empty);
  EXPECT_TRUE(f.behavior->handle_exchange(f.view.ptr(), f.element.ptr(), x));
  EXPECT_EQ(x.mode, 9u);
  EXPECT_TRUE(f.behavior->is_focusable(f.element.ptr()));
  tool::ustring text;
  // The text comes from the host's get-value answer of 7.
  EXPECT_TRUE(f.behavior->get_text(f.view.ptr(), f.element.ptr(), text));
  EXPECT_EQ(std::u16string(text.c_str()), u"7");

  // A changed "value" attribute reaches the host as a set-value call.
  f.element->value_attribute = u"typed";
  // Only set-value calls are recorded, so seen holds the value the host received.
  tool::ustring seen;
  f.h.on_call = [&](uint32_t group, void* p) {
    if (group == group_method_call && static_cast<method_params*>(p)->method == method_set_value)
      seen = static_cast<value_method_params*>(p)->val.get_string();
  };
  f.behavior->on_attribute_change(f.view.ptr(), f.element.ptr(), 30);
  EXPECT_EQ(std::u16string(seen.c_str()), u"typed");
}

TEST(ExtCtl, DrawTimerSizeScriptAndDataArrived) {
  fixture f;
  f.element->size = {100, 50};
  host_params::draw area{};
  tool::ustring url_seen;
  uint32_t size_seen = 0;
  f.h.on_call = [&](uint32_t group, void* p) {
    if (group == group_draw) area = *static_cast<host_params::draw*>(p);
    if (group == group_script_call) static_cast<host_params::script_call*>(p)->result = tool::value::make_int(3);
    if (group == group_data_arrived) {
      auto* d = static_cast<host_params::data_arrived*>(p);
      url_seen = d->url;
      size_seen = d->size;
    }
  };
  // Every group but draw: draw_content declines without calling the host.
  f.behavior->subscription = 0xFFFF & ~uint32_t(group_draw);
  EXPECT_FALSE(f.behavior->draw_content(f.view.ptr(), f.element.ptr(), nullptr, 10, 20));
  f.behavior->subscription = 0xFFFF;
  // The area is the origin plus the element size: left 10, top 20, right 10+100=110, bottom
  // 20+50=70.
  EXPECT_TRUE(f.behavior->draw_content(f.view.ptr(), f.element.ptr(), nullptr, 10, 20));
  EXPECT_EQ(area.layer, uint32_t(layer_content));
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.top, 20);
  EXPECT_EQ(area.right, 110);
  EXPECT_EQ(area.bottom, 70);
  f.behavior->draw_outline(f.view.ptr(), f.element.ptr(), nullptr, 0, 0);
  EXPECT_EQ(area.layer, uint32_t(layer_outline));

  f.h.calls.clear();
  // A timer of kind 1 is not forwarded; only host_timer_kind reaches the host, so with the size
  // call the log holds two entries.
  EXPECT_FALSE(f.behavior->on_timer(f.view.ptr(), {f.element.ptr(), 5, 0, 1}));
  EXPECT_TRUE(f.behavior->on_timer(f.view.ptr(), {f.element.ptr(), 5, 0, host_timer_kind}));
  f.behavior->on_size(f.view.ptr(), f.element.ptr());
  ASSERT_EQ(f.h.calls.size(), 2u);
  EXPECT_EQ(f.h.calls[1].group, uint32_t(group_size));

  script_call_method_params call;
  call.method = method_script_call;
  call.name = "sum";
  // The host's result is written into the call record.
  EXPECT_TRUE(f.behavior->dispatch_method(f.view.ptr(), f.element.ptr(), call));
  EXPECT_EQ(call.result.get_int(), 3);

  tool::handle<request> rq(new request(tool::string("http://host.test/a b"), data_raw));
  rq->initiator = f.element.ptr();
  const unsigned char bytes[] = {1, 2, 3};
  rq->append_data(bytes, 3);
  // The URL reaches the host as given and size counts the three appended bytes.
  EXPECT_TRUE(f.behavior->on_data_arrived(f.view.ptr(), rq.ptr()));
  EXPECT_EQ(std::u16string(url_seen.c_str()), u"http://host.test/a b");
  EXPECT_EQ(size_seen, 3u);
}

TEST(WindowedBehavior, JoinsAndLeavesTheViewsChildWindows) {
  tool::handle<gui_view> view(new gui_view());
  tool::handle<fake_element> element(new fake_element("host", nullptr, view.ptr(), nullptr));
  int window_handle = 0;
  // Constructing the behavior joins the view's child windows and marks the element as hosting a
  // window; the int's address serves as the window handle.
  tool::handle<behavior::windowed> w(new behavior::windowed(view.ptr(), &window_handle, element.ptr(), 0xFFFF));
  EXPECT_TRUE(element->hosts_window);
  ASSERT_EQ(view->child_windows.length(), 1);
  iwindow* iw = nullptr;
  EXPECT_TRUE(w->get_window_interface(iw));
  EXPECT_EQ(iw, view->child_windows[0]);
  EXPECT_EQ(iw->kind, 4u);
  hwnd_t hwnd = nullptr;
  EXPECT_TRUE(w->get_window(hwnd));
  EXPECT_EQ(hwnd, &window_handle);
  w->set_owner(&window_handle);
  // Detach undoes construction: the child window leaves the view, the element no longer hosts a
  // window and the owner is cleared.
  w->detach(view.ptr(), element.ptr());
  EXPECT_FALSE(element->hosts_window);
  EXPECT_EQ(view->child_windows.length(), 0);
  EXPECT_EQ(w->get_owner(), nullptr);
}

TEST(CtlFactory, NamesGiveNewBehaviors) {
  struct native_factory : ctl_factory {
    native_factory() : ctl_factory("native-test") {}
    ctl* create(event_target*) override {
      auto* b = new ext_ctl(nullptr, nullptr, 0xFFFF);
      b->name = "native-test";
      return b;
    }
  };
  // Static so the registered factory outlives this test.
  static native_factory factory;
  register_ctl_factory(&factory);
  tool::handle<ctl> made(create_ctl("native-test", nullptr));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->get_name(), tool::string("native-test"));
  // A name with no registered factory makes nothing.
  EXPECT_EQ(create_ctl("nothing-here", nullptr), nullptr);
}

}  // namespace
}  // namespace html
