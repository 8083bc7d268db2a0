#pragma once

// Reading package files with libmsi. libmsi trusts the tables of a package, and a
// damaged one can make it read out of bounds, so every read runs in a child process
// (isolated_call.h): a package that crashes the reader is a bad package, not a crash of
// the program. The child opens the package through the file descriptor the caller holds,
// so it reads the file the caller opened even if the path now names another.

#include <optional>
#include <string>
#include <vector>

#include "platform/include/win_types.h"

namespace pv::platform {

// One row: its fields from 1 on as UTF-8 text (integers in decimal); nullopt is null.
using PackageRow = std::vector<std::optional<std::string>>;

// A query run to its end: whether the database could prepare it (ERROR_SUCCESS,
// ERROR_BAD_QUERY_SYNTAX, ...), whether it could then run it, and its rows. A package is
// opened read-only, so a view can be read once and fetched from as often as it is
// executed.
struct PackageQueryOutcome {
  UINT prepared = 0;  // Windows error codes
  UINT executed = 0;
  std::vector<PackageRow> rows;
};

// ERROR_SUCCESS when the package behind `fd` opens as an MSI database, else
// ERROR_OPEN_FAILED.
UINT CheckPackageOpens(int fd);

// Prepares `sql` on the package behind `fd` and, when that succeeds, runs it and fetches
// every row.
PackageQueryOutcome RunPackageQuery(int fd, const std::string& sql);

}  // namespace pv::platform
