// The engine's diagnostic output: parsers report problems here and never stop on them.
// A diagnostic goes to the global debug output, which the host sets; without one it is
// written to standard error.
#pragma once

#include <functional>

#include "engine/foundation/string.h"

namespace html {

enum debug_channel : int { debug_markup = 0, debug_style_script = 1, debug_css = 2 };
enum debug_level : int { debug_warning = 1, debug_error = 2 };

using debug_output = std::function<void(int channel, int level, const tool::string& text)>;

// Replaces the global debug output and answers the previous one (empty: standard error).
debug_output set_debug_output(debug_output output);

// Formats with the engine's printf rules and hands the text to the debug output.
void debug_printf(int channel, int level, const char* format, ...);

}  // namespace html
