#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/foundation/api_table.h"

namespace html {
namespace {

TEST(EngineApi, TableLayoutAndStubSlots) {
  const engine_api* api = get_engine_api();
  EXPECT_EQ(api, get_engine_api());
  EXPECT_EQ(api->version, 9u);
  EXPECT_EQ(sizeof(engine_api::slots) / sizeof(api_entry), 185u);
  for (int slot : {29, 30, 158, 159, 160, 161}) EXPECT_EQ(api->slot(slot), nullptr) << slot;
  auto one = reinterpret_cast<uintptr_t (*)(uintptr_t)>(api->slot(20));
  auto two = reinterpret_cast<uintptr_t (*)(uintptr_t, uintptr_t)>(api->slot(23));
  auto two_b = reinterpret_cast<uintptr_t (*)(uintptr_t, uintptr_t)>(api->slot(173));
  auto three = reinterpret_cast<uintptr_t (*)(uintptr_t, uintptr_t, uintptr_t)>(api->slot(178));
  EXPECT_EQ(one(7), 0u);
  EXPECT_EQ(two(1, 2), 0u);
  EXPECT_EQ(two_b(1, 2), 0u);
  EXPECT_EQ(three(1, 2, 3), 0u);
  EXPECT_EQ(api->slot(178), api->slot(179));
  EXPECT_EQ(reinterpret_cast<int (*)(uintptr_t, uintptr_t, uintptr_t)>(api->slot(108))(0, 0, 0), 5);
  EXPECT_EQ(reinterpret_cast<int (*)(uintptr_t, uintptr_t)>(api->slot(109))(0, 0), 5);
}

// A view whose GUI thread is a real thread pumping its dispatcher.
class gui_thread {
public:
  gui_thread() {
    thread_ = std::thread([this] {
      view_ = new gui_view();
      ready_.store(true);
      while (!stop_.load()) {
        while (hold_.load() && !stop_.load()) {
          holding_.store(true);
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        holding_.store(false);
        view_->dispatcher()->run_pending();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      view_->dispatcher()->run_pending();
      view_.release();
    });
    while (!ready_.load()) std::this_thread::yield();
  }
  ~gui_thread() {
    stop_.store(true);
    thread_.join();
  }
  gui_view* view() { return view_.ptr(); }
  // Keeps the GUI thread busy (running nothing) until released.
  void hold() {
    hold_.store(true);
    while (!holding_.load()) std::this_thread::yield();
  }
  void release() { hold_.store(false); }
  // Waits until the GUI thread has run everything posted so far.
  void drain() {
    std::atomic<bool> done{false};
    view_->dispatcher()->post([&] { done.store(true); });
    while (!done.load()) std::this_thread::yield();
  }
  std::thread::id id() const { return thread_.get_id(); }

private:
  std::thread thread_;
  tool::handle<gui_view> view_;
  std::atomic<bool> ready_{false}, stop_{false}, hold_{false}, holding_{false};
};

TEST(EngineApi, RegistryResolvesOnlyRegisteredWindows) {
  gui_thread gui;
  hwnd_t window = reinterpret_cast<hwnd_t>(0x1234);
  EXPECT_FALSE(view_from_hwnd(window));
  EXPECT_FALSE(view_from_hwnd(nullptr));
  gui.view()->register_window(window);
  EXPECT_EQ(view_from_hwnd(window).ptr(), gui.view());
  gui.view()->unregister_window(window);
  // The handle value still looks valid, but the window is gone.
  EXPECT_FALSE(view_from_hwnd(window));
}

TEST(EngineApi, CallFromAnotherThreadRunsOnTheGuiThread) {
  gui_thread gui;
  std::thread::id ran_on;
  int result = run_gui_entry(gui.view(), dom_ok, dom_failed, [&](int preset) {
    ran_on = std::this_thread::get_id();
    return preset + 40;
  });
  EXPECT_EQ(result, 40);
  EXPECT_EQ(ran_on, gui.id());
}

TEST(EngineApi, CallOnTheGuiThreadRunsAtOnce) {
  tool::handle<gui_view> view(new gui_view());  // this thread is its GUI thread
  bool ran = false;
  EXPECT_EQ(run_gui_entry(view.ptr(), 1, 0, [&](int preset) {
              ran = true;
              return preset;
            }),
            1);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(view->dispatcher()->has_pending());
}

// Advances a millisecond per sleep, so the 20 s limit passes without waiting for it.
struct fast_clock : tool::wait_clock {
  std::atomic<int64_t> now{0};
  int64_t now_ms() override { return now.load(); }
  void sleep_ms(int ms) override {
    now += ms;
    std::this_thread::yield();
  }
};

TEST(EngineApi, TimedOutCallDoesNotReportSuccessAndNeverRunsLate) {
  gui_thread gui;
  fast_clock clock;
  tool::set_wait_clock(&clock);
  gui.hold();  // the GUI thread stays busy past the (virtual) limit
  std::atomic<bool> ran{false};
  int out = 0;
  // An entry that presets "true": a time-out must still answer false.
  int result = run_gui_entry(gui.view(), 1, 0, [&](int preset) {
    ran.store(true);
    out = 99;
    return preset;
  });
  tool::set_wait_clock(nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_GE(clock.now.load(), gui_view::gui_call_timeout_ms);
  // The queued work is reached once the GUI thread is free, and writes nothing.
  gui.release();
  gui.drain();
  gui.drain();  // the view's queued calls run from a pass posted before this one
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(out, 0);
}

TEST(EngineApi, PostedCallsRunInOrderAndOnceWhenAsked) {
  tool::handle<gui_view> view(new gui_view());
  struct counter : deferred_call {
    int* runs;
    explicit counter(int* r) : runs(r) {}
    void run() override { ++*runs; }
  };
  int runs = 0;
  tool::handle<counter> c(new counter(&runs));
  EXPECT_TRUE(view->post_deferred_call(c.ptr(), true));
  EXPECT_FALSE(view->post_deferred_call(c.ptr(), true));
  std::string order;
  view->post_deferred_call([&] { order += "a"; });
  view->post_deferred_call([&] { order += "b"; });
  view->dispatcher()->run_pending();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(order, "ab");
}

}  // namespace
}  // namespace html
