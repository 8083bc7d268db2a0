// The engine's assertion: a broken precondition raises an exception that carries the
// failed expression's text (at most 255 characters).
#pragma once

#include <cstring>
#include <exception>

namespace html {

class engine_assertion : public std::exception {
public:
  explicit engine_assertion(const char* expression) {
    std::strncpy(text_, expression, sizeof text_ - 1);
    text_[sizeof text_ - 1] = 0;
  }
  const char* what() const noexcept override { return text_; }

private:
  char text_[256] = {};
};

}  // namespace html

#define PV_ENGINE_ASSERT(expression) PV_ENGINE_ASSERT_TEXT(expression, #expression)
// With the text that names the condition the way callers know it.
#define PV_ENGINE_ASSERT_TEXT(expression, text)              \
  do {                                                       \
    if (!(expression)) throw ::html::engine_assertion(text); \
  } while (0)
