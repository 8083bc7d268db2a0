#include "platform/wintrust/trusted_roots.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace pv::platform {

std::string TrustedRootsPem(const std::filesystem::path& trust_store) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(trust_store, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::string pem;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    pem.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file without a final line break must not glue its END line to the next BEGIN.
    if (!pem.empty() && pem.back() != '\n') pem += '\n';
  }
  return pem;
}

}  // namespace pv::platform
