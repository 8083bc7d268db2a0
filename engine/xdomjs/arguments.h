// The argument vector of a call into script: up to eight holders kept inside the
// record, more in a counted array of holders.
#pragma once

#include <cstdint>

#include "engine/xdomjs/hvalue.h"

namespace qjs {

class arguments {
public:
  // `count` empty holders (a negative count gives none).
  explicit arguments(int count);
  arguments(const arguments&) = delete;
  arguments& operator=(const arguments&) = delete;

  hvalue* argv() const { return argv_; }
  uint32_t argc() const { return argc_; }
  hvalue& operator[](uint32_t i) const { return argv_[i]; }
  // Whether the holders are the inner ones (eight or fewer).
  bool uses_inner() const { return argv_ == inner_; }
  const hvalue_array& heap() const { return heap_; }

private:
  // Destruction releases the array before the inner holders: members go in reverse.
  hvalue inner_[8];
  hvalue_array heap_;
  hvalue* argv_ = nullptr;
  uint32_t argc_ = 0;
};

}  // namespace qjs
