#include "Installer/src/installer/catalogue/version.h"

#include <array>
#include <limits>

namespace ZundInstaller {
namespace {

template <typename Char>
bool IsDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

// Whether text[from..] starts with `groups` runs of digits, each followed by one
// character of any kind except after the last group. A run may end early so that a digit
// serves as the separator, as in the regular expression.
template <typename Char>
bool MatchesGroups(std::basic_string_view<Char> text, std::size_t from, int groups) {
  std::size_t end = from;
  while (end < text.size() && IsDigit(text[end])) ++end;
  for (std::size_t stop = end; stop > from; --stop) {
    if (groups == 1) return true;
    if (stop < text.size() && MatchesGroups(text, stop + 1, groups - 1)) return true;
  }
  return false;
}

// Reads an unsigned number as a stream does: leading white space skipped, an optional
// sign, then digits. False when there is none or it does not fit.
template <typename Char>
bool ReadNumber(std::basic_string_view<Char> text, std::size_t& pos, std::uint32_t& out) {
  while (pos < text.size() && (text[pos] == Char(' ') || (text[pos] >= Char('\t') && text[pos] <= Char('\r')))) ++pos;
  if (pos < text.size() && text[pos] == Char('+')) ++pos;
  if (pos >= text.size() || !IsDigit(text[pos])) return false;
  std::uint64_t value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    value = value * 10 + static_cast<std::uint64_t>(text[pos] - Char('0'));
    if (value > std::numeric_limits<std::uint32_t>::max()) return false;
  }
  out = static_cast<std::uint32_t>(value);
  return true;
}

// Skips one character as a stream reading a character does: white space first.
template <typename Char>
bool SkipOne(std::basic_string_view<Char> text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == Char(' ') || (text[pos] >= Char('\t') && text[pos] <= Char('\r')))) ++pos;
  if (pos >= text.size()) return false;
  ++pos;
  return true;
}

template <typename Char>
Version ParseVersion(std::basic_string_view<Char> text) {
  Version version;
  if (text.empty() || !MatchesGroups(text, 0, 4)) return version;
  const std::array<std::uint32_t*, 4> parts = {&version.major, &version.minor, &version.build, &version.revision};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A failed read leaves what was read so far and zero for the rest.
    if (i > 0 && !SkipOne(text, pos)) break;
    if (!ReadNumber(text, pos, *parts[i])) break;
  }
  return version;
}

}  // namespace

Version Version::Parse(std::u16string_view text) { return ParseVersion(text); }
Version Version::Parse(std::string_view text) { return ParseVersion(text); }

std::string Version::ToString() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
         std::to_string(revision);
}

}  // namespace ZundInstaller
