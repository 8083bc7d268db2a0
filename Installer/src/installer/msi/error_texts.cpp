/*
 * Keeps the installed system-error text source and UI translator in one mutex-guarded static. It
 * also formats codes, translates texts and parses error codes out of Windows Installer texts.
 */
#include "Installer/src/installer/msi/error_texts.h"

#include "Support/src/utilities-lib/system_error_text.h"

#include <limits>
#include <mutex>
#include <utility>

namespace MSIInstaller {
namespace {

struct Services {
  std::mutex mutex;
  SystemErrorTextSource systemErrorText;
  UiTextTranslator translator;
};

Services& Installed() {
  static Services services;
  return services;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

void SetSystemErrorTextSource(SystemErrorTextSource source) {
  auto& services = Installed();
  std::lock_guard lock(services.mutex);
  services.systemErrorText = std::move(source);
}

void SetUiTextTranslator(UiTextTranslator translator) {
  auto& services = Installed();
  std::lock_guard lock(services.mutex);
  services.translator = std::move(translator);
}

std::string FormatSystemError(std::uint32_t code) {
  std::string text = std::to_string(code);
  if (code == 0) return text;
  // The source is copied under the lock and called after it is released, so a slow source, or one
  // that calls a setter, neither blocks other callers nor deadlocks.
  SystemErrorTextSource source;
  {
    auto& services = Installed();
    std::lock_guard lock(services.mutex);
    source = services.systemErrorText;
  }
  if (source) {
    source(code, text);
  } else {
    // With no source installed, the utilities library fills the text; code 0 never gets here and
    // stays "0".
    GetSystemErrorText(code, text);
  }
  return text;
}

std::u16string TranslateUiText(std::u16string_view text) {
  UiTextTranslator translator;
  {
    auto& services = Installed();
    std::lock_guard lock(services.mutex);
    translator = services.translator;
  }
  return translator ? translator(text) : std::u16string(text);
}

std::int32_t MsiErrorCodeFromText(std::u16string_view text) {
  if (text.find(u"ERROR_CREATE_FAILED") != std::u16string_view::npos) return 1631;
  if (text.find(u"ERROR_INVALID_PARAMETER") != std::u16string_view::npos) return 87;
  if (text.find(u"ERROR_OPEN_FAILED") != std::u16string_view::npos) return 110;
  std::size_t i = 0;
  while (i < text.size() && !IsDigit(text[i])) ++i;
  std::int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - u'0');
    // The check runs on every digit, so the int64 never overflows; "99999999999" returns 0 once it
    // passes the int32 maximum.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace MSIInstaller
