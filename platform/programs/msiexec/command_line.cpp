/*
 * Turns msiexec's already-split arguments into one ServiceRequest, reading them left to right in
 * any order. An operation switch (/i, /uninstall or /x, /fp) takes the next argument as its
 * target. NAME=value arguments become properties, /l<letters> takes the next argument as its log
 * file, and /quiet, /qn and /norestart are accepted and ignored. Any other argument, a second
 * operation, or a switch with no argument after it makes the whole line invalid, and so does a
 * line with no operation.
 */
#include "platform/programs/msiexec/command_line.h"

#include "platform/machine/paths.h"
#include "platform/machine/text.h"

namespace pv::platform {

std::optional<msi_engine::ServiceRequest> ParseMsiexecCommandLine(const std::vector<std::u16string>& arguments) {
  msi_engine::ServiceRequest request;
  bool have_operation = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    const bool is_switch = !argument.empty() && (argument[0] == u'/' || argument[0] == u'-');
    // The switch name without its leading slash or dash, upper-cased, so "-Uninstall" and
    // "/UNINSTALL" match alike.
    const std::u16string name = is_switch ? Upcase(argument.substr(1)) : std::u16string();
    // Takes the next argument as the target and moves i past it. Returns false for a second
    // operation or when the switch is last, so "/i" at the end of the line is rejected.
    auto operation = [&](msi_engine::ServiceRequest::Kind kind) {
      if (have_operation || i + 1 >= arguments.size()) return false;
      request.kind = kind;
      request.target = arguments[++i];
      have_operation = true;
      return true;
    };
    if (!is_switch) {
      const auto equals = argument.find(u'=');
      // "NAME" with no '=' and "=value" with an empty name are rejected; "NAME=" is kept with an
      // empty value.
      if (equals == std::u16string::npos || equals == 0) return std::nullopt;
      request.properties.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
    } else if (name == u"QUIET" || name == u"QN" || name == u"NORESTART") {
      // No UI and no restart: the stand-in never shows one nor restarts.
    } else if (name == u"I") {
      if (!operation(msi_engine::ServiceRequest::Kind::kInstall)) return std::nullopt;
    } else if (name == u"UNINSTALL" || name == u"X") {
      if (!operation(msi_engine::ServiceRequest::Kind::kUninstall)) return std::nullopt;
    } else if (name == u"FP") {
      if (!operation(msi_engine::ServiceRequest::Kind::kRepair)) return std::nullopt;
    } else if (name.starts_with(u"L")) {
      const auto settings = msi_engine::ParseLogLetters(argument.substr(2));
      if (!settings || i + 1 >= arguments.size()) return std::nullopt;
      request.log = *settings;
      // The log path must map to a path on the machine root, or the line is rejected.
      const auto file = ToLinuxPath(arguments[++i]);
      if (!file) return std::nullopt;
      request.log.file = *file;
    } else {
      return std::nullopt;
    }
  }
  if (!have_operation) return std::nullopt;
  return request;
}

}  // namespace pv::platform
