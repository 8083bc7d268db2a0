// A view's script context: the script core's context for one document shown in a view.
// The context's opaque record is this object, so a binding that holds only the script
// core's context finds the view and the document through it.
#pragma once

#include <cstdint>

#include "engine/foundation/resource.h"
#include "engine/foundation/weak.h"

struct JSContext;

namespace html {
class view;
class document;
}  // namespace html

namespace qjs {

class xcontext;

class context : public tool::resource {
public:
  // Made in the calling thread's runtime; throws std::runtime_error
  // "qjs: Cannot create context" when the script core refuses.
  context(html::view* v, html::document* d);
  context(const context&) = delete;
  context& operator=(const context&) = delete;
  ~context() override;

  // Null once the view or the document is gone.
  html::view* view() const;
  html::document* document() const;

  JSContext* js_context() const { return ctx_; }
  xcontext handle() const;
  // The context whose script-core context this is; null for a context of no view.
  static context* of(JSContext* ctx);

  // Class ids of the script classes that stand for documents and elements, the same in
  // every runtime of the process.
  static uint32_t document_class_id();
  static uint32_t element_class_id();

private:
  JSContext* ctx_ = nullptr;
  tool::weak_handle<html::view> view_;
  tool::weak_handle<html::document> document_;
};

}  // namespace qjs
