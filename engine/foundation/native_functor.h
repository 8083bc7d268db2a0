// Host functions held as engine values: calling the value calls the host, and the host
// is told to release its side when the last value holding the function goes.
#pragma once

#include <cstdint>

#include "engine/foundation/resource.h"
#include "engine/foundation/value.h"

namespace tool {

class native_functor_holder : public resource {
public:
  virtual value call(uint32_t argc, const value* argv) = 0;
};

// (tag, argument count, arguments, result) and (tag).
using native_invoke_proc = void (*)(void* tag, uint32_t argc, const value* argv, value* result);
using native_release_proc = void (*)(void* tag);

class ext_native_functor_holder : public native_functor_holder {
public:
  ext_native_functor_holder(native_invoke_proc invoke, native_release_proc release, void* tag)
      : invoke_(invoke), release_(release), tag_(tag) {}
  ~ext_native_functor_holder() override {
    if (release_) release_(tag_);
  }
  const void* type_id() const override;
  bool is_of_type(const void* token) const override { return token == type_id() || token == nullptr; }

  // Undefined when there is no host function.
  value call(uint32_t argc, const value* argv) override;

  // A value that holds the function.
  static value make_value(native_invoke_proc invoke, native_release_proc release, void* tag);

private:
  native_invoke_proc invoke_;
  native_release_proc release_;
  void* tag_;
};

}  // namespace tool
