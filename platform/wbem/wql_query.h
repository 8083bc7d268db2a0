#pragma once

// The part of WQL this machine's clients use: SELECT * or a property list FROM one class,
// optionally WHERE one property equals a quoted text or a number.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::platform::wbem {

struct WqlQuery {
  std::vector<std::u16string> properties;  // empty: SELECT *
  std::u16string class_name;
  struct Condition {
    std::u16string property;
    std::u16string value;  // the literal without its quotes
  };
  std::optional<Condition> where;
};

// nullopt when the text is not such a query.
std::optional<WqlQuery> ParseWql(std::u16string_view text);

}  // namespace pv::platform::wbem
