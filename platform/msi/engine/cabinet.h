#pragma once

// Extracting a cabinet with libgcab (GLib: in the service process only).

#include <cstdint>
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

// A cabinet: a file of its own, or a stretch of a file (a cabinet stored in a package,
// read in place).
struct CabinetSource {
  std::filesystem::path file;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;  // 0: the whole file
};

// Extracts the cabinet into `folder`. Before each file, `next_file(name)` (its name
// in the cabinet) answers the name it gets in `folder`, "" to skip it, or nullopt to stop
// (the extraction ends without error and the rest is not written). Throws CabinetError
// for a damaged cabinet or a failed write.
void ExtractCabinet(const CabinetSource& cabinet, const std::filesystem::path& folder,
                    const std::function<std::optional<std::string>(const std::string& name)>& next_file);

}  // namespace pv::platform::msi_engine
