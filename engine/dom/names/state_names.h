// The pseudo-class and state names that the selector parser compares tokens against.
#pragma once

#include "engine/foundation/slice.h"

namespace html {

// 61 names in their fixed order.
tool::slice<const char*> state_names();

}  // namespace html
