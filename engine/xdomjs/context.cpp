#include "engine/xdomjs/context.h"

#include <mutex>
#include <stdexcept>

#include "engine/dom/document.h"
#include "engine/view/view.h"
#include "engine/xdomjs/js_value.h"
#include "engine/xdomjs/runtime.h"
#include "engine/xdomjs/xcontext.h"

namespace qjs {
namespace {

JSClassID document_class = 0;
JSClassID element_class = 0;

void make_class_ids() {
  static std::once_flag once;
  std::call_once(once, [] {
    JS_NewClassID(&document_class);
    JS_NewClassID(&element_class);
  });
}

// The object held one engine reference to its node since it was made.
void release_node(JSRuntime*, JSValue object) {
  if (auto* n = static_cast<html::node*>(JS_GetOpaque(object, JS_GetClassID(object)))) n->release();
}

// The classes are the runtime's; each context gives them a prototype of its own. Their
// script members come with the DOM bindings.
void register_classes(JSRuntime* rt) {
  make_class_ids();
  static const JSClassDef document_def{"Document", release_node, nullptr, nullptr, nullptr};
  static const JSClassDef element_def{"Element", release_node, nullptr, nullptr, nullptr};
  if (!JS_IsRegisteredClass(rt, document_class) && JS_NewClass(rt, document_class, &document_def) < 0)
    throw std::runtime_error("qjs: Cannot register the Document class");
  if (!JS_IsRegisteredClass(rt, element_class) && JS_NewClass(rt, element_class, &element_def) < 0)
    throw std::runtime_error("qjs: Cannot register the Element class");
}

}  // namespace

context::context(html::view* v, html::document* d) : view_(v), document_(d) {
  JSRuntime* rt = current_runtime().runtime();
  register_classes(rt);
  ctx_ = JS_NewContext(rt);
  if (!ctx_) throw std::runtime_error("qjs: Cannot create context");
  JS_SetContextOpaque(ctx_, this);
  JS_SetClassProto(ctx_, document_class, JS_NewObject(ctx_));
  JS_SetClassProto(ctx_, element_class, JS_NewObject(ctx_));
}

context::~context() {
  // Functions made in the context may keep the script core's context alive; they must
  // not find this record any more.
  JS_SetContextOpaque(ctx_, nullptr);
  JS_FreeContext(ctx_);
}

html::view* context::view() const { return view_.ptr(); }
html::document* context::document() const { return document_.ptr(); }

xcontext context::handle() const { return xcontext(ctx_); }

context* context::of(JSContext* ctx) {
  return ctx ? static_cast<context*>(JS_GetContextOpaque(ctx)) : nullptr;
}

uint32_t context::document_class_id() {
  make_class_ids();
  return document_class;
}

uint32_t context::element_class_id() {
  make_class_ids();
  return element_class;
}

}  // namespace qjs
