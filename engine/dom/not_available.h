// The one answer of an operation whose work belongs to a part of the engine that is not
// built yet: it fails loudly with the operation's name instead of pretending to work.
#pragma once

namespace html {

// Throws std::logic_error naming the operation ("html::element::set_html is not
// available yet").
[[noreturn]] void operation_not_available(const char* qualified_name);

}  // namespace html
