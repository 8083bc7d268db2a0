// A parsed calc() expression shared by every length that refers to it. The style
// evaluator builds and evaluates it; a length only counts references to it.
#pragma once

#include "engine/foundation/resource.h"

namespace html {

class calc_expression : public tool::resource {
public:
  // The expression's value in device pixels for one element; the evaluator overrides it.
  virtual float evaluate_pixels(const void* element_context) const = 0;
};

}  // namespace html
