#pragma once

// The WMI classes this machine answers and their instances, made afresh for each query
// from the machine's own facts: the hardware identifiers and the process table.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/include/wbemcli.h"

namespace pv::platform::wbem {

// A property's value: none (VT_NULL), a text or an unsigned 32-bit number.
using WmiValue = std::variant<std::monostate, std::u16string, std::uint32_t>;

struct WmiProperty {
  std::u16string name;
  CIMTYPE type;
  WmiValue value;
};

using WmiInstance = std::vector<WmiProperty>;

// The property names of a class in the class's own spelling; nullopt for a class this
// machine does not answer.
std::optional<std::vector<std::u16string>> ClassProperties(std::u16string_view class_name);

// Every instance of a class (one the machine answers) on the machine at `root`.
std::vector<WmiInstance> ClassInstances(std::u16string_view class_name, const std::filesystem::path& root);

// The value as WQL compares it: a text as it is, a number in decimal; nullopt for none.
std::optional<std::u16string> ComparableText(const WmiValue& value);

}  // namespace pv::platform::wbem
