#include "Installer/src/installer/settings/SettingsValidator.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <boost/algorithm/string/split.hpp>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/SettingsMessages.h"

namespace ZundInstaller {

namespace {

using nlohmann::json;
namespace Messages = SettingsMessages;

enum TypeCode : std::int64_t { Object = 0, String = 1, Flag = 2, Integer = 3, Choice = 4, Array = 5 };

// A code that no kind has, for numbers too large to be read as one.
constexpr std::int64_t NoKind = -1;

std::string Dump(const json& value, int indent = -1) {
  return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

std::string MemberPath(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "." + name;
}

std::string IndexPath(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// "t" read as an integer, a fractional part dropped. Anything but a number raises the
// library's type error.
std::int64_t ReadTypeCode(json& node) {
  const json& code = node["t"];
  if (code.is_number_float()) {
    const double value = code.get<double>();
    const bool representable = value > -9.0e18 && value < 9.0e18;  // false for NaN as well
    return representable ? static_cast<std::int64_t>(value) : NoKind;
  }
  if (code.is_number_unsigned()) {
    const auto value = code.get<std::uint64_t>();
    return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? NoKind
               : static_cast<std::int64_t>(value);
  }
  return code.get<json::number_integer_t>();
}

// The text of one allowed value in a "should be one of" line.
std::string ChoiceText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_float()) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", std::trunc(value.get<double>()));
    return text;
  }
  return {};
}

std::string ChoiceList(const json& choices) {
  std::string list;
  for (const json& choice : choices) {
    list += "\"" + ChoiceText(choice) + "\" ,";
  }
  if (list.size() >= 2) list.resize(list.size() - 2);
  return list;
}

bool IsFlag(const json& value) { return value.is_number_integer() && (value == 1 || value == 0); }

bool CheckArrayItems(json& items, const json& value, MessageList& messages, const std::string& path, bool quiet) {
  // Elements that an item description has taken; no element serves two of them.
  std::vector<bool> taken(value.is_array() ? value.size() : 0, false);
  bool result = true;
  std::size_t index = 0;
  for (json& item : items) {
    const std::string itemPath = IndexPath(path, index++);
    json& itemDescription = item["v"];
    bool found = false;
    if (value.is_array()) {
      for (std::size_t element = 0; element < taken.size() && !found; ++element) {
        if (!taken[element] && CheckDescription(itemDescription, value[element], messages, itemPath, true)) {
          taken[element] = true;
          found = true;
        }
      }
    } else if (value.is_object()) {
      // An object's members cannot be taken out like elements: a member that fits an
      // item description makes the whole value an error.
      for (const json& member : value) {
        if (CheckDescription(itemDescription, member, messages, itemPath, true)) {
          throw std::invalid_argument("an object where an array is described");
        }
      }
    }
    if (found) continue;
    const json& optional = item["optional"];
    if (optional.is_number_integer() && optional == 1) continue;
    result = false;
    if (quiet) continue;
    if (ReadTypeCode(item) == Object) {
      for (auto& [name, node] : itemDescription.items()) {
        ReportMismatch(node, messages, itemPath + "." + name);
      }
    } else {
      ReportMismatch(item, messages, itemPath);
    }
  }
  return result;
}

bool ValueFits(json& node, const json& value, MessageList& messages, const std::string& path, bool quiet) {
  const std::int64_t code = ReadTypeCode(node);
  json& detail = node["v"];
  switch (code) {
    case Object:
      // Nested objects always report, whatever the caller asked.
      return value.is_object() && CheckDescription(detail, value, messages, path, false);
    case String:
      return value.is_string() && (detail.is_null() || value == detail);
    case Flag:
      return IsFlag(value);
    case Integer:
      return value.is_number_integer() && (detail.is_null() || value == detail);
    case Choice:
      for (const json& choice : detail) {
        if (value == choice) return true;
      }
      return false;
    case Array:
      return CheckArrayItems(detail, value, messages, path, quiet) && value.is_array();
    default:
      return false;
  }
}

// Steps into a path's members one after the other; a missing member, and anything below
// it, reads as null. Stepping into a string, number, boolean or array is an error.
const json& ValueAt(const json& document, const std::string& path) {
  static const json null;
  std::vector<std::string> names;
  boost::algorithm::split(names, path, [](char c) { return c == '.'; });
  const json* value = &document;
  for (const std::string& name : names) {
    if (value->is_null()) continue;
    if (!value->is_object()) {
      throw std::invalid_argument("a rule path steps into a value that has no members");
    }
    const auto member = value->find(name);
    value = member == value->end() ? &null : &*member;
  }
  return *value;
}

bool AllHold(const json& expectations, const json& document) {
  for (const auto& [path, expected] : expectations.items()) {
    if (ValueAt(document, path) != expected) return false;
  }
  return true;
}

}  // namespace

bool CheckDescription(json& description, const json& document, MessageList& messages, const std::string& path,
                      bool quiet) {
  bool result = true;
  for (auto& [name, node] : description.items()) {
    const std::string memberPath = MemberPath(path, name);
    const auto member = document.find(name);
    if (member == document.end()) {
      if (!quiet) messages.push_back(Messages::Format(Messages::Absent, memberPath));
      result = false;
      continue;
    }
    try {
      if (!ValueFits(node, *member, messages, memberPath, quiet)) {
        result = false;
        // A failed nested object has reported inside; an object where something else is
        // described fails without a line.
        if (!quiet && !member->is_object()) ReportMismatch(node, messages, memberPath);
      }
    } catch (const std::exception&) {
      result = false;
      if (!quiet) ReportMismatch(node, messages, memberPath);
    }
  }
  return result;
}

void ReportMismatch(json& node, MessageList& messages, const std::string& path) {
  const std::int64_t code = ReadTypeCode(node);
  const json& detail = node["v"];
  switch (code) {
    case Object:
      messages.push_back(Messages::Format(Messages::ShouldBeObject, path));
      return;
    case String:
      messages.push_back(detail.is_null() ? Messages::Format(Messages::ShouldBeString, path)
                                          : Messages::Format(Messages::ShouldBeStringEqual, path, Dump(detail)));
      return;
    case Flag:
      messages.push_back(Messages::Format(Messages::ShouldBeFlag, path));
      return;
    case Integer:
      messages.push_back(detail.is_null() ? Messages::Format(Messages::ShouldBeInteger, path)
                                          : Messages::Format(Messages::ShouldBeIntegerEqual, path, Dump(detail)));
      return;
    case Choice:
      if (detail.is_array()) {
        messages.push_back(Messages::Format(Messages::ShouldBeOneOf, path, ChoiceList(detail)));
        return;
      }
      break;
    default:
      break;
  }
  messages.push_back(path);
}

void ReportUnknown(json& description, const json& document, MessageList& messages, const std::string& path,
                   bool* found) {
  try {
    if (document.is_array()) {
      // The description is then the list of item descriptions of an array node; each
      // accepts at most one element.
      std::size_t index = 0;
      for (const json& element : document) {
        const std::string elementPath = path.empty() ? std::to_string(index) : IndexPath(path, index);
        ++index;
        const bool hadItems = !description.empty();
        bool accepted = false;
        for (auto item = description.begin(); item != description.end(); ++item) {
          bool unknownMember = false;
          ReportUnknown((*item)["v"], element, messages, elementPath, &unknownMember);
          if (!unknownMember) {
            description.erase(item);
            accepted = true;
            break;
          }
        }
        if (!accepted && hadItems) {
          messages.push_back(
              Messages::Format(Messages::Unknown, element.is_object() ? "node" : "value", elementPath));
        }
      }
      return;
    }
    if (!document.is_object()) return;
    for (const auto& [name, value] : document.items()) {
      if (name.empty()) continue;
      const std::string memberPath = MemberPath(path, name);
      const auto node = description.find(name);
      if (node != description.end()) {
        ReportUnknown((*node)["v"], value, messages, memberPath, found);
      } else {
        if (found) *found = true;
        messages.push_back(Messages::Format(Messages::Unknown, value.is_object() ? "node" : "value", memberPath));
      }
    }
  } catch (const std::exception&) {
    // A level that cannot be walked ends here; its warnings so far stay.
  }
}

bool CheckRules(const json& rules, const json& document, MessageList& messages) {
  bool result = true;
  for (const json& rule : rules) {
    try {
      if (!rule.is_object()) continue;
      const auto conditions = rule.find("conditions");
      const auto shouldBe = rule.find("shouldBe");
      if (conditions == rule.end() || shouldBe == rule.end() || conditions->empty() || shouldBe->empty()) continue;
      if (!AllHold(*conditions, document)) continue;
      if (!AllHold(*shouldBe, document)) {
        messages.push_back(Messages::Format(Messages::RuleFailed, Dump(rule, 4)));
        result = false;
      }
    } catch (const std::exception&) {
      // A rule that cannot be evaluated is skipped without a message.
    }
  }
  return result;
}

}  // namespace ZundInstaller
