#include "engine/xdomjs/dom_objects.h"

#include "engine/dom/document.h"
#include "engine/xdomjs/context.h"
#include "engine/xdomjs/js_value.h"
#include "engine/xdomjs/xcontext.h"

namespace qjs {
namespace {

bool tearing_down(const html::element* e) { return e->flags & html::element_flag::tearing_down; }

// Stores a new object of the class in the node's script_object, bound to the node.
// False (with the exception pending in the context) when the script core refused.
bool bind_new_object(const xcontext& xc, html::element* e, uint32_t class_id) {
  JSValue object = JS_NewObjectClass(xc.js_context(), int(class_id));
  if (JS_IsException(object)) return false;
  e->script_object = adopt(object);
  e->add_ref();  // on behalf of the object; its finalizer releases it
  JS_SetOpaque(object, static_cast<html::node*>(e));
  return true;
}

}  // namespace

hvalue document_object(const xcontext& xc, html::document* d) {
  if (!d) return adopt(JS_NULL);
  if (!d->script_object.is_defined() && !tearing_down(d) && d->get_view())
    if (!bind_new_object(xc, d, context::document_class_id())) return adopt(JS_EXCEPTION);
  return d->script_object;
}

hvalue element_object(const xcontext& xc, html::element* e) {
  if (!e) return adopt(JS_NULL);
  if (e->is_document()) return document_object(xc, static_cast<html::document*>(e));
  if (!e->script_object.is_defined() && !tearing_down(e)) {
    if (!bind_new_object(xc, e, context::element_class_id())) return adopt(JS_EXCEPTION);
    // Scripts read the element's style at once; make it available for the context's view.
    e->provide_style(xc.view(), nullptr);
    if (e->flags & html::element_flag::tree_root) return e->script_object.take();
  }
  return e->script_object;
}

hvalue element_object_adopt(const xcontext& xc, html::element* e) {
  hvalue out = element_object(xc, e);
  if (e) e->release();
  return out;
}

}  // namespace qjs
