#include "platform/msi/failure_report.h"

#include <iostream>
#include <string>

namespace pv::platform {

// Writes "function: reason" as one line on standard error.
void ReportMsiFailure(std::string_view function, std::string_view reason) {
  std::cerr << std::string(function) << ": " << std::string(reason) << '\n';
}

}  // namespace pv::platform
