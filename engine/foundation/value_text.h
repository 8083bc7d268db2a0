// Text forms of values: value to text, text to the most specific value, and the
// number-with-unit reader.
#pragma once

#include <cstdint>

#include "engine/foundation/value.h"

namespace tool {

// The default text is answered for kinds without a text form.
ustring to_string(const value& v, const ustring& default_text = ustring());
value from_string(const ustring& text);
// Reads a number with an optional unit; the slice is advanced past what was read.
value parse_number_unit(wchars& text, bool allow_percent);
// A fixed-point number with `decimals` digits of fraction, trailing zeros dropped.
ustring fixed_to_wstring(int64_t v, int decimals, wchars prefix = wchars(), wchars suffix = wchars());
// The text of a length payload in a unit.
ustring length_to_string(int32_t payload, uint32_t unit);

}  // namespace tool
