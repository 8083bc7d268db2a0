/*
 * Fills message templates with boost::format, whose %1% and %2% placeholders are positional.
 */
#include "Installer/src/installer/settings/SettingsMessages.h"

#include <boost/format.hpp>

namespace ZundInstaller::SettingsMessages {

std::string Format(std::string_view text, std::string_view first) {
  // For example, FileMissing with "a.json" gives: Error. File "a.json" does not exist.
  return (boost::format(std::string(text)) % first).str();
}

std::string Format(std::string_view text, std::string_view first, std::string_view second) {
  return (boost::format(std::string(text)) % first % second).str();
}

}  // namespace ZundInstaller::SettingsMessages
