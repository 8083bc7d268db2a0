// The content alignment modes of a used style: 1 start edge, 2 centre, 3 end edge. They
// place overflowing content and put scrollbars on the start side.
#pragma once

#include "engine/style/style.h"

namespace html {

inline int horizontal_alignment_mode(const html::style& s) {
  bool mirrored = style_value::read(s.mirror) == 3;
  bool rtl = style_value::read(s.direction) == 1;
  switch (style_value::read(s.content_halign)) {
    case 1: return mirrored ? 3 : 1;
    case 2: return 2;
    case 3: return mirrored ? 1 : 3;
    case 5: return s.direction != style_value::unset ? 3 : 1;
    case 6: return rtl ? 1 : 3;
    default: return rtl ? 3 : 1;
  }
}

inline int vertical_alignment_mode(const html::style& s) {
  int v = style_value::read(s.content_valign);
  if (v == 2 || v == 3) return v;
  int d = s.display_kind();
  if (s.content_valign == style_value::unset && d != display_inline && d != display_inline_block &&
      s.vertical_align != style_value::unset)
    return s.vertical_align == style_value::inherit ? 1 : s.vertical_align;
  return 1;
}

}  // namespace html
