/*
 * Reads a file whole, or writes one through a sibling file with .tmp appended (out.bin becomes
 * out.bin.tmp). That file receives the bytes and the permissions of another file before it is
 * renamed over the target.
 */
#include "tools/resources/output_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pv::tools {

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     const std::filesystem::path& permissions_of) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open or to write fails this check as well.
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::permissions(temporary, std::filesystem::status(permissions_of).permissions());
  std::filesystem::rename(temporary, path);
}

}  // namespace pv::tools
