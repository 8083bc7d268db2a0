/*
 * Holds a host invoke and release pair with its tag as an engine resource, so the value can be
 * called, and the host's release runs when the holder is destroyed.
 */
#include "engine/foundation/native_functor.h"

namespace tool {

namespace {
const char functor_tag = 0;
}

const void* ext_native_functor_holder::type_id() const { return &functor_tag; }

value ext_native_functor_holder::call(uint32_t argc, const value* argv) {
  if (!invoke_) return value();
  value result;
  invoke_(tag_, argc, argv, &result);
  value answer = result;
  result.clear();
  return answer;
}

value ext_native_functor_holder::make_value(native_invoke_proc invoke, native_release_proc release, void* tag) {
  value v;
  v.set_resource(new ext_native_functor_holder(invoke, release, tag));
  return v;
}

}  // namespace tool
