// Owning holders of script values: one value (hvalue) and a counted array of them
// (hvalue_array). Holders reach the script runtime of the calling thread, never a
// context, so a holder may outlive the context that made its value.
//
// This header is included by every node, so it names no script-core type; the
// conversions between a holder and the script core's value are in js_value.h.
#pragma once

#include <cstdint>

#include "engine/foundation/array.h"

namespace qjs {

// The two words of a held value. Empty is both words 0, a state no script value has:
// the second word holds the value's tag marked so that no tag reads as 0 (the script
// core's integer tag is 0). Tests and the script host read the words only through
// the holder's predicates.
class hvalue {
public:
  hvalue() = default;
  // Adds a reference through the calling thread's runtime.
  hvalue(const hvalue& other);
  hvalue(hvalue&& other) noexcept : payload_(other.payload_), tag_word_(other.tag_word_) {
    other.payload_ = 0;
    other.tag_word_ = 0;
  }
  ~hvalue() { clear(); }
  // Same bits: nothing changes; otherwise the old value is freed and the new one taken.
  hvalue& operator=(const hvalue& other);
  hvalue& operator=(hvalue&& other) noexcept;

  // Frees a counted value through the calling thread's runtime (nothing when that
  // runtime is gone) and leaves the holder empty.
  void clear() {
    if (tag_word_ != 0) free_held();
    payload_ = 0;
    tag_word_ = 0;
  }

  bool is_empty() const { return payload_ == 0 && tag_word_ == 0; }
  bool is_undefined() const;
  bool is_null() const;
  bool is_exception() const;
  bool is_object() const;
  // Neither empty nor undefined.
  bool is_defined() const { return !is_empty() && !is_undefined(); }
  explicit operator bool() const { return is_defined(); }
  friend bool operator==(const hvalue& a, const hvalue& b) {
    return a.payload_ == b.payload_ && a.tag_word_ == b.tag_word_;
  }
  friend bool operator!=(const hvalue& a, const hvalue& b) { return !(a == b); }

  // The raw words, for the conversions of js_value.h only.
  uint64_t payload_word() const { return payload_; }
  uint64_t tag_word() const { return tag_word_; }
  static hvalue from_words(uint64_t payload, uint64_t tag_word) {
    hvalue v;
    v.payload_ = payload;
    v.tag_word_ = tag_word;
    return v;
  }
  // Moves the value out, leaving this holder empty.
  hvalue take() { return hvalue(std::move(*this)); }
  // Empties the holder without freeing: whoever read the words owns the reference now.
  void forget() {
    payload_ = 0;
    tag_word_ = 0;
  }

private:
  void free_held();

  uint64_t payload_ = 0;
  uint64_t tag_word_ = 0;
};

// A counted, growable array of holders: copies share the storage, new slots are empty
// holders, an out-of-range read gives a shared empty holder, and the last reference
// frees every held value.
using hvalue_array = tool::array<hvalue>;

}  // namespace qjs
