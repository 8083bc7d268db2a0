#pragma once

// A record handed out by MsiViewFetch: the row's fields as text, copied out of libmsi so
// that a record needs neither its view nor GLib.

#include <optional>
#include <string>
#include <vector>

#include "platform/msi/msi_handles.h"

namespace pv::platform {

class MsiRecord : public MsiObject {
 public:
  // fields[0] is field 1; nullopt is a null field. Integer fields hold their decimal text.
  explicit MsiRecord(std::vector<std::optional<std::string>> fields) : fields_(std::move(fields)) {}

  // The UTF-8 text of a field (from 1); "" for a null field or one past the end, and for
  // field 0 (the format field, never set on a fetched row).
  std::string_view Text(UINT field) const {
    if (field == 0 || field > fields_.size() || !fields_[field - 1]) return {};
    return *fields_[field - 1];
  }

 private:
  std::vector<std::optional<std::string>> fields_;
};

}  // namespace pv::platform
