// The process-wide lock of the engine's name tables (symbols, tag and property names)
// and of the loaded-library table's creation. Recursive, as those users nest.
#pragma once

#include <mutex>

namespace tool {

std::recursive_mutex& name_lock();

}  // namespace tool
