#pragma once

// The word-level reading of a batch line: splitting into words (double quotes group
// blanks into a word and are dropped) and the expansion of %-references.

#include <string>
#include <string_view>
#include <vector>

namespace pv::platform {

struct BatchWord {
  std::u16string text;  // without its quotes
  std::size_t end = 0;  // index in the line just after the word
};

// Splits a line into words at blanks and tabs.
std::vector<BatchWord> SplitBatchWords(std::u16string_view line);

// Expands a batch-file line: "%%" to "%", "%0".."%9" to the script's arguments ("%0"
// the script itself), "%*" to all arguments, "%NAME%" to the environment variable
// (names case-insensitive) or nothing; a lone "%" is dropped, as cmd.exe does.
std::u16string ExpandBatchLine(std::u16string_view line, const std::vector<std::u16string>& arguments);

}  // namespace pv::platform
