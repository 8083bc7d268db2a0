/*
 * Keeps one script runtime per thread: current_runtime makes the holder on a thread's first call,
 * and the thread's exit destroys it. The constructor records the runtime where live_runtime finds
 * it. The destructor frees the cached atoms, then the atom context, then the runtime, and only
 * then clears that record. Atoms are made through a bare context made on first need, and are
 * cached by name.
 */
#include "engine/xdomjs/runtime.h"

#include <quickjs/quickjs.h>

#include <cstring>
#include <stdexcept>

namespace qjs {
namespace {

thread_local JSRuntime* thread_runtime = nullptr;

}  // namespace

runtime_holder::runtime_holder() {
  runtime_ = JS_NewRuntime();
  if (!runtime_) throw std::runtime_error("qjs: Cannot create runtime");
  JS_SetRuntimeOpaque(runtime_, this);
  thread_runtime = runtime_;
}

runtime_holder::~runtime_holder() {
  if (!runtime_) return;
  // Cached atoms are freed while the runtime still exists.
  for (int i = 0; i < atoms_.size(); ++i) JS_FreeAtomRT(runtime_, atoms_.item_at(i));
  if (atom_context_) JS_FreeContext(atom_context_);
  // Values freed while the runtime goes (finalizers of the last objects) still find it.
  JS_FreeRuntime(runtime_);
  runtime_ = nullptr;
  thread_runtime = nullptr;
}

JSContext* runtime_holder::atom_context() {
  if (!atom_context_) atom_context_ = JS_NewContextRaw(runtime_);
  return atom_context_;
}

uint32_t runtime_holder::atom_by_name(std::string_view name) {
  tool::string key(tool::chars(name.data(), name.size()));
  uint32_t atom = 0;
  if (atoms_.get(key, atom)) return atom;
  JSContext* ctx = atom_context();
  if (!ctx) return JS_ATOM_NULL;
  atom = JS_NewAtomLen(ctx, name.data(), name.size());
  // A failed atom is not cached, so the next request for the same name tries again.
  if (atom != JS_ATOM_NULL) atoms_[key] = atom;
  return atom;
}

tool::string runtime_holder::atom_text(uint32_t atom) {
  JSContext* ctx = atom_context();
  if (!ctx || atom == JS_ATOM_NULL) return {};
  const char* text = JS_AtomToCString(ctx, atom);
  if (!text) return {};
  char buffer[64] = {};
  std::strncpy(buffer, text, sizeof(buffer) - 1);
  JS_FreeCString(ctx, text);
  return tool::string(tool::chars(buffer, std::strlen(buffer)));
}

runtime_holder& current_runtime() {
  thread_local runtime_holder holder;
  return holder;
}

JSRuntime* live_runtime() { return thread_runtime; }

}  // namespace qjs
