#pragma once

// An owning holder of a raw handle and of the small object that knows how to close it.

#include <memory>
#include <utility>

namespace Common::Private {

class AutoHandleDeleter {
 public:
  virtual ~AutoHandleDeleter() = default;
  virtual void Close() = 0;
};

template <typename Handle, auto CloseFunction>
class AutoHandleDeleterImpl : public AutoHandleDeleter {
 public:
  explicit AutoHandleDeleterImpl(Handle handle) : handle_(handle) {}
  void Close() override { CloseFunction(handle_); }

 private:
  Handle handle_;
};

// Empty at construction; closes its handle once when destroyed or reset.
template <typename Handle, auto CloseFunction>
class AutoHandle {
 public:
  AutoHandle() = default;
  explicit AutoHandle(Handle handle) { Reset(handle); }
  ~AutoHandle() { Reset(); }
  AutoHandle(const AutoHandle&) = delete;
  AutoHandle& operator=(const AutoHandle&) = delete;

  void Reset(Handle handle = Handle{}) {
    if (deleter_) deleter_->Close();
    deleter_.reset();
    handle_ = handle;
    if (handle_ != Handle{}) deleter_ = std::make_unique<AutoHandleDeleterImpl<Handle, CloseFunction>>(handle_);
  }
  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }

 private:
  Handle handle_{};
  std::unique_ptr<AutoHandleDeleter> deleter_;
};

}  // namespace Common::Private
