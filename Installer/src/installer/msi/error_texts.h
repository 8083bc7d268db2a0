#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Texts the MSI error family takes from its neighbours: the system's message for a
// Windows error code (the utilities library's English texts, unless a source is
// installed in their place), and the translation of a user text into the UI language,
// which another part of the installer installs at start-up.
namespace MSIInstaller {

// Replaces `text` with the English system message of `code` (or the installer's built-in
// text for the code) and returns true; returns false and leaves `text` when there is none.
// Null restores the utilities library's texts.
using SystemErrorTextSource = std::function<bool(std::uint32_t code, std::string& text)>;
void SetSystemErrorTextSource(SystemErrorTextSource source);

// Translates an English user text; returns it unchanged when the catalogue lacks it.
using UiTextTranslator = std::function<std::u16string(std::u16string_view text)>;
void SetUiTextTranslator(UiTextTranslator translator);

// The decimal code, replaced by the system's message for a code other than 0 when there
// is one.
std::string FormatSystemError(std::uint32_t code);

// `text` in the UI language; the English text itself while no translator is installed.
std::u16string TranslateUiText(std::u16string_view text);

// The Windows error code a Windows Installer error text names: 1631 for
// "ERROR_CREATE_FAILED", else 87 for "ERROR_INVALID_PARAMETER", else 110 for
// "ERROR_OPEN_FAILED", else its first run of decimal digits, else (or when that number
// does not fit) 0.
std::int32_t MsiErrorCodeFromText(std::u16string_view text);

}  // namespace MSIInstaller
