#include "Installer/src/installer/startup/command_line.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace ZundInstaller {
namespace {

// White space as the wide-character classification of the C library sees it.
bool IsSpace(char16_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return true;
  switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Only ASCII capitals are lowered, as the C library's default locale does.
char16_t LowerUnit(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string Lower(std::u16string_view text) {
  std::u16string lowered(text);
  for (auto& c : lowered) c = LowerUnit(c);
  return lowered;
}

bool IsNameUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// End of the run of non-blank units that starts at `from`.
std::size_t RunEnd(std::u16string_view text, std::size_t from) {
  while (from < text.size() && !IsSpace(text[from])) ++from;
  return from;
}

// Whether `token` (a run without blanks) is "/" + one or more units + "=" + one or more
// units: a name=value switch.
bool IsKeyValueToken(std::u16string_view token) {
  if (token.size() < 4 || token[0] != u'/') return false;
  for (std::size_t i = 2; i + 1 < token.size(); ++i) {
    if (token[i] == u'=') return true;
  }
  return false;
}

// The first name=value token at or after `from`, as [begin, end); nullopt-like npos.
std::pair<std::size_t, std::size_t> FindKeyValue(std::u16string_view text, std::size_t from) {
  for (std::size_t p = from; p < text.size(); ++p) {
    if (text[p] != u'/') continue;
    const std::size_t end = RunEnd(text, p);
    if (IsKeyValueToken(text.substr(p, end - p))) return {p, end};
  }
  return {std::u16string_view::npos, std::u16string_view::npos};
}

// The first "/name" inside `token` with name made of [a-z0-9_-]; "" when none.
std::u16string_view FindName(std::u16string_view token) {
  for (std::size_t p = 0; p + 1 < token.size(); ++p) {
    if (token[p] != u'/' || !IsNameUnit(token[p + 1])) continue;
    std::size_t end = p + 1;
    while (end < token.size() && IsNameUnit(token[end])) ++end;
    return token.substr(p, end - p);
  }
  return {};
}

std::mutex& SourceMutex() {
  static std::mutex mutex;
  return mutex;
}

CommandLine::Source& InstalledSource() {
  static CommandLine::Source source;
  return source;
}

}  // namespace

CommandLine::CommandLine(std::u16string raw, std::u16string modulePath)
    : raw_(std::move(raw)), modulePath_(std::move(modulePath)) {
  Parse();
}

void CommandLine::SetSource(Source source) {
  std::lock_guard lock(SourceMutex());
  InstalledSource() = std::move(source);
}

const CommandLine& CommandLine::Instance() {
  static const CommandLine instance = [] {
    Source source;
    {
      std::lock_guard lock(SourceMutex());
      source = InstalledSource();
    }
    if (!source) throw std::logic_error("CommandLine::Instance: no command-line source installed");
    ProcessText text = source();
    return CommandLine(std::move(text.raw), std::move(text.modulePath));
  }();
  return instance;
}

void CommandLine::Parse() {
  const std::u16string text = Lower(raw_);
  const std::u16string_view view(text);

  // Pass 1: name=value tokens. The first value of a name wins.
  for (auto [begin, end] = FindKeyValue(view, 0); begin != std::u16string_view::npos;
       std::tie(begin, end) = FindKeyValue(view, end)) {
    const std::u16string_view token = view.substr(begin, end - begin);
    const std::u16string_view key = FindName(token);
    if (key.empty()) continue;
    // The value starts one unit past the key's length, counted from the token's start,
    // which skips "=" only when the name starts the token.
    const std::size_t valueStart = key.size() + 1;
    switches_.emplace(std::u16string(key),
                      valueStart < token.size() ? std::u16string(token.substr(valueStart)) : std::u16string());
  }

  // Pass 2: every switch token that is not a name=value token, valueless. The search
  // goes on right after the prefix, so a "-" or "/" inside a token starts another switch.
  for (std::size_t p = 0; p + 1 < view.size(); ++p) {
    if ((view[p] != u'/' && view[p] != u'-') || IsSpace(view[p + 1])) continue;
    const std::u16string_view token = view.substr(p, RunEnd(view, p) - p);
    if (IsKeyValueToken(token)) continue;
    switches_[std::u16string(token)].clear();
  }
}

bool CommandLine::HasSwitch(std::u16string_view name) const { return switches_.contains(Lower(name)); }

std::u16string CommandLine::GetSwitchValue(std::u16string_view name) const {
  const auto found = switches_.find(Lower(name));
  return found == switches_.end() ? std::u16string() : found->second;
}

int CommandLine::GetSwitchFlag(std::u16string_view name) const {
  if (!HasSwitch(name)) return -1;
  const std::u16string value = Lower(GetSwitchValue(name));
  if (value.empty()) return 2;
  if (value == u"yes" || value == u"1") return 1;
  if (value == u"no" || value == u"0") return 0;
  return -1;
}

std::u16string CommandLine::GetArguments() const {
  if (raw_.empty()) return {};
  std::size_t start = 0;
  if (!modulePath_.empty()) {
    const std::size_t found = raw_.find(modulePath_);
    if (found != std::u16string::npos) start = found + modulePath_.size();
  }
  while (start < raw_.size() && raw_[start] == u'"') ++start;
  while (start < raw_.size() && IsSpace(raw_[start])) ++start;
  if (start == raw_.size()) return {};

  constexpr std::u16string_view kTrimmed = u" \t\r\n";
  const std::size_t first = raw_.find_first_not_of(kTrimmed, start);
  if (first == std::u16string::npos) return {};
  const std::size_t last = raw_.find_last_not_of(kTrimmed);
  return raw_.substr(first, last - first + 1);
}

}  // namespace ZundInstaller
