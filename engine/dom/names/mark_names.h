// Character-mark names (such as "misspell"): each of the first 16 names gets one bit of
// the per-character mark mask, in the order they are first named.
#pragma once

#include <cstdint>

#include "engine/foundation/string.h"

namespace html::mark_names {

// The bit of a name, assigning the next one to a new name; 0 beyond the sixteenth.
uint16_t bit_of(const tool::string& name);
// The bit of a known name only; 0 when unknown.
uint16_t find_bit(const tool::string& name);

}  // namespace html::mark_names
