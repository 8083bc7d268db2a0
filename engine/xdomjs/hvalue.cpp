/*
 * Implements the holder's out-of-line members. Copying adds a reference and clearing frees one
 * through the calling thread's live runtime, and both do nothing when there is none. The
 * predicates compare the tag word with the marked tag.
 */
#include "engine/xdomjs/hvalue.h"

#include "engine/xdomjs/js_value.h"
#include "engine/xdomjs/runtime.h"

namespace qjs {
namespace {

uint64_t marked(int64_t tag) { return uint64_t(tag) ^ tag_mark; }

}  // namespace

hvalue::hvalue(const hvalue& other) : payload_(other.payload_), tag_word_(other.tag_word_) {
  if (JSRuntime* rt = live_runtime()) JS_DupValueRT(rt, js(*this));
}

hvalue& hvalue::operator=(const hvalue& other) {
  // Same bits: nothing to do. Otherwise the copy takes its reference before the move frees the old
  // value.
  if (*this == other) return *this;
  hvalue copy(other);
  return *this = std::move(copy);
}

hvalue& hvalue::operator=(hvalue&& other) noexcept {
  // A self-move would otherwise clear the value and then copy back the zeros.
  if (this == &other) return *this;
  clear();
  payload_ = other.payload_;
  tag_word_ = other.tag_word_;
  other.payload_ = 0;
  other.tag_word_ = 0;
  return *this;
}

void hvalue::free_held() {
  if (JSRuntime* rt = live_runtime()) JS_FreeValueRT(rt, js(*this));
}

bool hvalue::is_undefined() const { return tag_word_ == marked(JS_TAG_UNDEFINED); }
bool hvalue::is_null() const { return tag_word_ == marked(JS_TAG_NULL); }
bool hvalue::is_exception() const { return tag_word_ == marked(JS_TAG_EXCEPTION); }
bool hvalue::is_object() const { return tag_word_ == marked(JS_TAG_OBJECT); }

}  // namespace qjs
