// Owner of one COM interface pointer (AddRef/Release protocol).
#pragma once

namespace com {

template <typename I>
class asset {
public:
  asset() = default;
  explicit asset(I* p) { assign(p); }
  asset(const asset& other) { assign(other.ptr_); }
  ~asset() { release(); }
  asset& operator=(const asset& other) {
    if (other.ptr_ != ptr_) assign(other.ptr_);
    return *this;
  }

  // The new interface is referenced before the old one is released, so assigning the
  // pointer already held keeps it alive.
  void assign(I* p) {
    if (p) p->AddRef();
    if (ptr_) ptr_->Release();
    ptr_ = p;
  }
  void release() {
    if (ptr_) {
      I* p = ptr_;
      ptr_ = nullptr;
      p->Release();
    }
  }
  I* ptr() const { return ptr_; }
  I* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

private:
  I* ptr_ = nullptr;
};

}  // namespace com
