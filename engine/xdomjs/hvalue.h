// The script value bound to a node. Only the script host makes one; until it is built
// (and installs its release function) a node's script object stays empty.
#pragma once

#include <cstdint>

namespace qjs {

struct hvalue {
  uint64_t words[2] = {0, 0};

  bool is_empty() const { return words[0] == 0 && words[1] == 0; }
  // Frees a counted script value through the calling thread's script runtime.
  void clear() {
    if (!is_empty() && release_function) release_function(*this);
    words[0] = words[1] = 0;
  }
  // Set by the script host when it starts.
  static inline void (*release_function)(hvalue&) = nullptr;
};

}  // namespace qjs
