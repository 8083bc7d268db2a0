// Test helper: the tokens of a markup text as one line of readable text.
#pragma once

#include <functional>
#include <string>

#include "engine/dom/markup/markup_scanner.h"

namespace html::testing {

// Non-ASCII units are written as \uXXXX.
std::string printable(tool::wchars text);

// Every token up to the end of the input, separated by spaces: tag(name), end(name), >,
// />, name=value, text"...", comment"...", cdata"...", pi"...", word"...", space"...",
// doctype"...", entity, error.
std::string dump_tokens(const std::string& markup, bool word_mode = false,
                        markup_scanner::entity_resolver resolver = nullptr,
                        markup_scanner::entity_declaration declare = nullptr);

}  // namespace html::testing
