// Weak references: an object that derives from weakable can be observed through
// weak_handle without being kept alive; the shared proxy outlives the object.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "engine/foundation/resource.h"

namespace tool {

class weakable;

namespace weak {

// Counted record shared by an object (one reference) and every weak handle to it.
class proxy {
public:
  explicit proxy(weakable* target) : target_(target) {}
  virtual ~proxy() = default;
  virtual void finalize() { delete this; }
  virtual long release() {
    long previous = count_.fetch_sub(1, std::memory_order_acq_rel);
    if (previous == 1) finalize();
    return previous - 1;
  }
  virtual long add_ref() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }

  weakable* target() const { return target_; }
  void clear_target() { target_ = nullptr; }
  long ref_count() const { return count_.load(std::memory_order_relaxed); }

private:
  std::atomic<int32_t> count_{0};
  weakable* target_;
};

}  // namespace weak

class weakable {
public:
  weakable() = default;
  weakable(const weakable&) {}
  weakable& operator=(const weakable&) { return *this; }
  // Every weakable object clears its proxy's target before it is torn down.
  virtual ~weakable() { release_proxy(); }

  static handle<weak::proxy> get_proxy(weakable* object) {
    if (!object) return {};
    if (!object->proxy_) object->proxy_ = new (std::nothrow) weak::proxy(object);
    return object->proxy_;
  }
  void release_proxy() {
    if (!proxy_) return;
    proxy_->clear_target();
    proxy_.release();
  }
  weak::proxy* current_proxy() const { return proxy_.ptr(); }

private:
  handle<weak::proxy> proxy_;
};

// Reads and clears are unsynchronised: read a weak handle only on the thread that may
// destroy its object.
template <typename T>
class weak_handle {
public:
  weak_handle() = default;
  weak_handle(T* object) { assign(object); }
  weak_handle(const handle<T>& strong) { assign(strong.ptr()); }

  void assign(T* object) { proxy_ = weakable::get_proxy(object); }
  void assign_from_handle(const handle<T>& strong) { assign(strong.ptr()); }
  weak_handle& operator=(T* object) { assign(object); return *this; }
  weak_handle& operator=(const handle<T>& strong) { assign(strong.ptr()); return *this; }

  T* ptr() const {
    if (!proxy_) return nullptr;
    weakable* target = proxy_->target();
    return target ? static_cast<T*>(target) : nullptr;
  }
  handle<T> lock() const { return handle<T>(ptr()); }
  void release() { proxy_.release(); }
  bool is_empty() const { return !proxy_; }
  weak::proxy* proxy() const { return proxy_.ptr(); }

private:
  handle<weak::proxy> proxy_;
};

}  // namespace tool
