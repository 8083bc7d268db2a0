// The part of an element that hands out its style: the style in effect, resolved first
// when the element has none yet.
#pragma once

namespace html {

class style;
class view;
class document;

class style_provider {
public:
  // `d` may be null: the element's own document is used then. Never null: an element
  // that cannot be resolved answers the null style.
  virtual style* provide_style(view* v, document* d) = 0;

protected:
  ~style_provider() = default;
};

}  // namespace html
