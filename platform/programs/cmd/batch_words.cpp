/*
 * Reads batch lines at the word level. SplitBatchWords groups quoted blanks into words and records
 * where each word ends in the line. ExpandBatchLine replaces %-references with script arguments or
 * with values from the process environment read through environ. The interpreter expands each line
 * once before dispatch, then splits the parts each command needs.
 */
#include "platform/programs/cmd/batch_words.h"

#include <unistd.h>

#include "platform/machine/text.h"

// The process environment, as NAME=value entries ending in a null pointer.
extern char** environ;

namespace pv::platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Returns the first entry whose name matches, ignoring case; entries without '=' are skipped, and
// a missing name gives an empty string.
std::u16string EnvironmentValue(std::u16string_view name) {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::u16string text = ToUtf16(*entry);
    const auto equals = text.find(u'=');
    if (equals != std::u16string::npos && EqualsIgnoreCase(std::u16string_view(text).substr(0, equals), name)) {
      return text.substr(equals + 1);
    }
  }
  return {};
}

}  // namespace

std::vector<BatchWord> SplitBatchWords(std::u16string_view line) {
  std::vector<BatchWord> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    BatchWord word;
    bool quoted = false;
    // A quote toggles quoting and is dropped, so `del "a b" c` gives del, a b and c, and a"b c"d
    // gives the single word ab cd. An unclosed quote runs to the end of the line.
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
      if (line[i] == u'"') {
        quoted = !quoted;
      } else {
        word.text += line[i];
      }
    }
    // Counts the closing quote, so callers can take the raw line text after the word.
    word.end = i;
    words.push_back(std::move(word));
  }
  return words;
}

std::u16string ExpandBatchLine(std::u16string_view line, const std::vector<std::u16string>& arguments) {
  std::u16string result;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != u'%') {
      result += line[i];
      continue;
    }
    // A '%' as the final character is dropped.
    if (i + 1 == line.size()) break;
    const char16_t next = line[i + 1];
    if (next == u'%') {
      result += u'%';
      ++i;
    } else if (next >= u'0' && next <= u'9') {
      const std::size_t index = next - u'0';
      // An argument that was not given expands to nothing: %2 with only the script and one
      // argument.
      if (index < arguments.size()) result += arguments[index];
      ++i;
    } else if (next == u'*') {
      // Joins arguments 1 onward with single blanks: a script with arguments a and b gives "a b".
      for (std::size_t a = 1; a < arguments.size(); ++a) result += (a > 1 ? u" " : u"") + arguments[a];
      ++i;
    } else {
      // The name runs to the next '%', so "%TEMP%\x" gives the value followed by "\x". In "50% off
      // %X%", however, " off " is taken as the name.
      const auto close = line.find(u'%', i + 1);
      if (close == std::u16string_view::npos) continue;  // a lone % goes
      result += EnvironmentValue(line.substr(i + 1, close - i - 1));
      i = close;
    }
  }
  return result;
}

}  // namespace pv::platform
