#pragma once

// Extracting a cabinet with libgcab (GLib: in the service process only).

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace pv::platform::msi_engine {

class CabinetError : public std::runtime_error {
 public:
  CabinetError(const std::string& what, bool out_of_space) : std::runtime_error(what), out_of_space_(out_of_space) {}
  bool out_of_space() const { return out_of_space_; }

 private:
  bool out_of_space_;
};

// Extracts the cabinet file `cabinet` into `folder`. Before each file, `next_file(name)` (its name
// in the cabinet) answers the name it gets in `folder`, "" to skip it, or nullopt to stop
// (the extraction ends without error and the rest is not written). Throws CabinetError
// for a damaged cabinet or a failed write.
void ExtractCabinet(const std::filesystem::path& cabinet, const std::filesystem::path& folder,
                    const std::function<std::optional<std::string>(const std::string& name)>& next_file);

}  // namespace pv::platform::msi_engine
