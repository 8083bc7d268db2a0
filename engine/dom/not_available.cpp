/*
 * Appends " is not available yet" to the given name and throws the result as std::logic_error.
 */
#include "engine/dom/not_available.h"

#include <stdexcept>
#include <string>

namespace html {

void operation_not_available(const char* qualified_name) {
  throw std::logic_error(std::string(qualified_name) + " is not available yet");
}

}  // namespace html
