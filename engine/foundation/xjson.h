// The data-text format of values: JSON plus single-quoted and parenthesised strings,
// comments, bare words, colours (#rgb), dates (0d2024-03-01), fixed decimals (12$50)
// and items separated by ",", ";" or nothing.
#pragma once

#include <functional>

#include "engine/foundation/value.h"

namespace tool {
namespace xjson {

enum mode : int { json_mode = 0, script_mode = 1 };

using error_callback = std::function<void(const ustring& message)>;

// Reads one value (or, with `map_body`, the items of a map without braces). On an error
// the slice is advanced to the error position and the message goes to the callback
// (result undefined) or, without one, comes back as an error string.
value parse(wchars& text, bool map_body = false, const error_callback& on_error = nullptr);
ustring emit(const value& v, mode m, bool map_body = false);

}  // namespace xjson
}  // namespace tool
