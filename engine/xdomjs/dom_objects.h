// The script objects of documents and elements. A node keeps the object made for it in
// its script_object, so every later request answers the same object; the object holds
// one engine reference to the node and has the node as its opaque pointer.
#pragma once

#include "engine/xdomjs/hvalue.h"

namespace html {
class document;
class element;
}  // namespace html

namespace qjs {

class xcontext;

// Each answers a new reference. A null node gives the script null; a node that has no
// object and gets none (a document without a view, a node being torn down) gives the
// empty holder.
hvalue document_object(const xcontext& xc, html::document* d);
// A tree root (document fragment, root element made by a view) keeps no object: each
// request makes a new one, and the caller holds its only reference.
hvalue element_object(const xcontext& xc, html::element* e);
// element_object, then the caller's engine reference to the element is released.
hvalue element_object_adopt(const xcontext& xc, html::element* e);

}  // namespace qjs
