#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Checks a settings document against a validator document: "description" maps member
// names to typed description nodes ("t" the kind, "v" its detail), "rules" says which
// values must follow from which. Every finding becomes one line in a message list.
//
// The passes read the validator through a working copy that they may change: a lookup of
// "v", "t" or "optional" adds a null member where none was, and ReportUnknown removes the
// item descriptions of array nodes that it has matched. Hand them a copy made for the
// one validation (JsonSettingsManager::Validate does).
namespace ZundInstaller {

using MessageList = std::vector<std::string>;

// True when every described member is present and of its kind. Messages are written
// unless quiet; nested objects always report.
bool CheckDescription(nlohmann::json& description, const nlohmann::json& document, MessageList& messages,
                      const std::string& path, bool quiet);

// Appends the line that says what the node expects. A node whose "t" is no number raises
// the JSON library's type error.
void ReportMismatch(nlohmann::json& node, MessageList& messages, const std::string& path);

// Warns about members and array elements that the description lacks; raises *found (when
// given) for each such member of an object. Never changes a validation's result.
void ReportUnknown(nlohmann::json& description, const nlohmann::json& document, MessageList& messages,
                   const std::string& path, bool* found);

// False when a rule whose conditions all hold has a "shouldBe" value that does not.
bool CheckRules(const nlohmann::json& rules, const nlohmann::json& document, MessageList& messages);

}  // namespace ZundInstaller
