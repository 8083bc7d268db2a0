#pragma once

#include <string>
#include <string_view>

// The texts that the settings store and its validator write into their message lists.
// Build scripts and support staff read these lines; keep them word for word.
namespace ZundInstaller::SettingsMessages {

// Validator findings (%1% is a member path).
inline constexpr std::string_view Absent = "Error. \"%1%\" - is absent";
inline constexpr std::string_view ShouldBeObject = "Error. \"%1%\" - should be object";
inline constexpr std::string_view ShouldBeString = "Error. \"%1%\" - should be string";
inline constexpr std::string_view ShouldBeStringEqual = "Error. \"%1%\" - should be string = %2%";
inline constexpr std::string_view ShouldBeFlag = "Error. \"%1%\" - should be 1 or 0";
inline constexpr std::string_view ShouldBeInteger = "Error. \"%1%\" - should be integer";
inline constexpr std::string_view ShouldBeIntegerEqual = "Error. \"%1%\" - should be integer = %2%";
inline constexpr std::string_view ShouldBeOneOf = "Error. \"%1%\" - should be one of [%2%]";
// %1% is "node" or "value"; the trailing blank belongs to the text.
inline constexpr std::string_view Unknown = "Warning. Unknown %1% \"%2%\" ";
inline constexpr std::string_view RuleFailed = "Rule processing failed:\n %1%";

// File loading (%1% is a path as UTF-8).
inline constexpr std::string_view FileMissing = "Error. File \"%1%\" does not exist.";
inline constexpr std::string_view FileUnreadable = "Error. File \"%1%\" can not be opened.";
inline constexpr std::string_view FileNotJson = "Error. File \"%1%\" content doesn't correspond to json format.";
inline constexpr std::string_view ValidatorNotJson =
    "Error. File validator.json content doesn't correspond to json format.";
inline constexpr std::string_view ValidatorMissing = "Error. Installer cannot load validator.json.";

// Fills the "%1%" and "%2%" placeholders; the arguments are inserted as they are.
std::string Format(std::string_view text, std::string_view first);
std::string Format(std::string_view text, std::string_view first, std::string_view second);

}  // namespace ZundInstaller::SettingsMessages
