// Intrusive reference counting: the counted base of every engine object, the strong
// handle that owns one reference, and the host-side counter that nodes carry.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace tool {

// A counted object starts with no owner (count 0); the first handle takes it.
class resource {
public:
  resource() = default;
  resource(const resource&) : count_(0) {}
  resource& operator=(const resource&) { return *this; }
  virtual ~resource() = default;

  // Returns the new count; at 0 the object has been finalized and must not be touched.
  virtual long release() {
    long previous = count_.fetch_sub(1, std::memory_order_acq_rel);
    if (previous == 1) finalize();
    return previous - 1;
  }
  virtual long add_ref() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  virtual void before_destroy() {}
  virtual void finalize() {
    before_destroy();
    delete this;
  }
  virtual const void* type_id() const { return nullptr; }
  virtual bool is_of_type(const void* token) const { return token == nullptr; }
  virtual bool is_of_type_name(std::string_view name) const {
    std::string_view own = type_name();
    return own.size() == name.size() && own == name;
  }
  virtual std::string_view type_name() const { return "[native resource]"; }
  // Stores this object through `out` when `name` is its type name.
  virtual bool query(std::string_view name, void** out) {
    if (!is_of_type_name(name)) return false;
    if (out) *out = this;
    return true;
  }

  long ref_count() const { return count_.load(std::memory_order_relaxed); }

private:
  std::atomic<int32_t> count_{0};
};

// The host's references to an object, counted apart from the engine's own.
class ext_resource {
public:
  ext_resource() = default;
  ext_resource(const ext_resource&) : ext_count_(0) {}
  ext_resource& operator=(const ext_resource&) { return *this; }
  virtual ~ext_resource() = default;

  virtual long ext_release() {
    long previous = ext_count_.fetch_sub(1, std::memory_order_acq_rel);
    if (previous == 1) ext_finalize();
    return previous - 1;
  }
  virtual void ext_add_ref() { ext_count_.fetch_add(1, std::memory_order_relaxed); }
  virtual void ext_finalize() = 0;

  long ext_count() const { return ext_count_.load(std::memory_order_relaxed); }

private:
  std::atomic<int32_t> ext_count_{0};
};

// A strong reference: one pointer, owning one count of the object.
template <typename T>
class handle {
public:
  handle() = default;
  handle(T* p) : ptr_(p) { if (ptr_) ptr_->add_ref(); }
  handle(const handle& other) : handle(other.ptr_) {}
  template <typename U>
  handle(const handle<U>& other) : handle(static_cast<T*>(other.ptr())) {}
  handle(handle&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  ~handle() { release(); }

  handle& operator=(const handle& other) { assign(other.ptr_); return *this; }
  handle& operator=(handle&& other) noexcept {
    if (this != &other) {
      release();
      ptr_ = other.ptr_;
      other.ptr_ = nullptr;
    }
    return *this;
  }
  handle& operator=(T* p) { assign(p); return *this; }

  // Releases the old object before taking the new one: never assign an object whose
  // only owner is the currently held one (take a temporary handle first).
  void assign(T* p) {
    if (p == ptr_) return;
    release();
    ptr_ = p;
    if (ptr_) ptr_->add_ref();
  }
  void release() {
    if (ptr_) {
      T* p = ptr_;
      ptr_ = nullptr;
      p->release();
    }
  }
  // Hands the reference over to the caller without releasing it.
  T* detach() { T* p = ptr_; ptr_ = nullptr; return p; }

  T* ptr() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool is_null() const { return ptr_ == nullptr; }
  friend bool operator==(const handle& a, const handle& b) { return a.ptr_ == b.ptr_; }
  friend bool operator==(const handle& a, const T* b) { return a.ptr_ == b; }

private:
  T* ptr_ = nullptr;
};

template <typename T>
void swap(handle<T>& a, handle<T>& b) {
  handle<T> temp(a);
  a = b;
  b = temp;
}

}  // namespace tool
