// Named integer constants that the script host installs as enumerable properties: the
// window states and kinds on the window, and the filter constants on NodeFilter.
#pragma once

#include "engine/foundation/slice.h"

namespace html {

struct script_constant {
  const char* name = nullptr;
  int value = 0;
};

tool::slice<script_constant> window_state_constants();
tool::slice<script_constant> node_filter_constants();

}  // namespace html
