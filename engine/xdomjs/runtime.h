// The calling thread's script runtime: made on the first request on each thread and
// freed when the thread ends. Holders of script values and atoms reach it from here,
// never through a context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/foundation/hash_table.h"
#include "engine/foundation/string.h"

struct JSRuntime;
struct JSContext;

namespace qjs {

class runtime_holder {
public:
  // Throws std::runtime_error "qjs: Cannot create runtime" when the script core refuses.
  runtime_holder();
  runtime_holder(const runtime_holder&) = delete;
  runtime_holder& operator=(const runtime_holder&) = delete;
  ~runtime_holder();

  JSRuntime* runtime() const { return runtime_; }

  // The atom of a name, made once per thread and kept until the runtime ends; the
  // caller does not free it.
  uint32_t atom_by_name(std::string_view name);
  // The text of an atom, cut to 63 bytes.
  tool::string atom_text(uint32_t atom);

private:
  // Atoms belong to the runtime; the script core makes them through a context, so the
  // holder keeps a bare one of its own for that.
  JSContext* atom_context();

  JSRuntime* runtime_ = nullptr;
  JSContext* atom_context_ = nullptr;
  tool::hash_table<tool::string, uint32_t> atoms_{32};
};

// The calling thread's runtime holder, set up on first use.
runtime_holder& current_runtime();

// The calling thread's runtime while it lives: null before the first current_runtime()
// on the thread and after the thread's runtime was torn down. Releasing a value then
// does nothing.
JSRuntime* live_runtime();

}  // namespace qjs
