// The computed style record. The style subsystem fills it; the document model only
// holds handles to it, and every element starts with the shared null style.
#pragma once

#include "engine/foundation/resource.h"

namespace html {

class style : public tool::resource {
public:
  // The process-wide style with no properties; an element holding it has none of its own.
  static style* null_style();
  bool is_null() const { return this == null_style(); }
};

}  // namespace html
