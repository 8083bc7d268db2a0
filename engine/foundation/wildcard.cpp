/*
 * Matches a whole text against a glob pattern, answering 0 on a match and -1 otherwise. '*' takes
 * any run, '?' one character, '#' one digit and '[...]' a set built by parse_class. The text ends
 * at its length or at a zero character. A mismatch after a star restarts the pattern just past the
 * most recent star, one text character further on.
 */
#include "engine/foundation/wildcard.h"

#include <bitset>
#include <memory>

namespace tool {
namespace {

template <typename C>
struct char_set {
  // One bit for each code unit value: 256 for bytes and 65536 for char16_t, held on the heap.
  static constexpr size_t bits = sizeof(C) == 1 ? 256 : 65536;
  std::unique_ptr<std::bitset<bits>> set = std::make_unique<std::bitset<bits>>();
  bool negated = false;
  bool has(C c) const { return set->test(size_t(std::make_unsigned_t<C>(c))) != negated; }
};

// Parses a class starting after '['; answers the position after ']' or null when the
// class is not closed.
template <typename C>
const C* parse_class(const C* p, char_set<C>& cs) {
  if (*p == '^') {
    cs.negated = true;
    ++p;
  }
  // A '-' first in the class is a literal, and so is one just before ']'.
  if (*p == '-') {
    cs.set->set(size_t('-'));
    ++p;
  }
  while (*p && *p != ']') {
    C lo = *p;
    if (lo == '\\' && p[1]) lo = *++p;
    ++p;
    if (*p == '-' && p[1] && p[1] != ']') {
      C hi = *++p;
      if (hi == '\\' && p[1]) hi = *++p;
      ++p;
      using U = std::make_unsigned_t<C>;
      // A reversed range such as z-a adds nothing.
      for (size_t c = U(lo); c <= size_t(U(hi)); ++c) cs.set->set(c);
    } else {
      cs.set->set(size_t(std::make_unsigned_t<C>(lo)));
    }
  }
  return *p == ']' ? p + 1 : nullptr;
}

template <typename C>
int match(const C* text, size_t length, const C* pattern) {
  if (!pattern || !*pattern) return -1;
  const C* end = text + length;
  auto at_end = [&](const C* t) { return t >= end || *t == 0; };
  const C* p = pattern;
  const C* t = text;
  const C* star_p = nullptr;
  const C* star_t = nullptr;
  for (;;) {
    if (*p == '\\') {  // outside a class a backslash is skipped, nothing more
      ++p;
      continue;
    }
    // Runs of stars collapse into one, and only the latest star is remembered for backtracking.
    if (*p == '*') {
      while (*p == '*') ++p;
      star_p = p;
      star_t = t;
      continue;
    }
    // Trailing stars were already consumed above, so "ab*" matches "ab".
    if (at_end(t)) {
      return *p == 0 ? 0 : -1;
    }
    bool ok;
    if (*p == 0) {
      ok = false;
    } else if (*p == '?') {
      ok = true;
      ++p;
    } else if (*p == '#') {
      ok = *t >= '0' && *t <= '9';
      ++p;
    } else if (*p == '[' && p[1] != ']') {
      char_set<C> cs;
      const C* after = parse_class(p + 1, cs);
      if (!after) return -1;
      if (!cs.has(*t)) return -1;  // a class mismatch fails at once
      p = after;
      ++t;
      continue;
    } else {
      // A '[' directly followed by ']' is not a class and is compared as a literal here.
      ok = *p == *t;
      ++p;
    }
    if (ok) {
      ++t;
      continue;
    }
    if (!star_p) return -1;
    // Example: "a*c" on "abc" records the star with t at "bc"; 'c' fails on 'b', so t moves on to
    // "c", the pattern resumes at "c", and the match answers 0.
    p = star_p;
    t = ++star_t;
  }
}

}  // namespace

int wildcard_match(const char* text, size_t length, const char* pattern) { return match(text, length, pattern); }
int wildcard_match(const char16_t* text, size_t length, const char16_t* pattern) {
  return match(text, length, pattern);
}

}  // namespace tool
