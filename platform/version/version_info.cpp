// The version functions over the resource archive of an executable file.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/include/kernel32.h"
#include "platform/include/version.h"
#include "platform/kernel32/executable_layout.h"
#include "platform/kernel32/resource_archive.h"
#include "platform/kernel32/resource_file.h"
#include "platform/version/version_block.h"

namespace pv::platform {
namespace {

constexpr WORD kVersionType = 16;  // RT_VERSION

// error holds a Win32 error code; it is 0 on success, when bytes holds the resource's data.
struct VersionBlock {
  DWORD error = 0;
  std::vector<std::uint8_t> bytes;
};

// The first version resource of the file, whatever its name and language.
VersionBlock ReadVersionBlock(LPCWSTR file_name) {
  VersionBlock result;
  if (file_name == nullptr) {
    result.error = ERROR_INVALID_PARAMETER;
    return result;
  }
  const ExecutableFile file = ReadExecutableFile(file_name);
  if (file.error != 0) {
    result.error = file.error;
    return result;
  }
  const auto layout = SplitExecutable(file.bytes);
  // A file with no resource archive and an archive that does not parse both give
  // ERROR_RESOURCE_DATA_NOT_FOUND.
  const auto entries = layout && layout->archive ? ParseResourceArchive(*layout->archive) : std::nullopt;
  if (!entries) {
    result.error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return result;
  }
  const auto type = ResourceKey::Number(kVersionType);
  // Takes the first entry of the version type in archive order, whatever its name or language.
  const auto it = std::find_if(entries->begin(), entries->end(),
                               [&](const ResourceEntry& entry) { return entry.type.Matches(type); });
  if (it == entries->end()) {
    result.error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return result;
  }
  // The data is copied into the result, which then owns its bytes after file goes out of scope.
  result.bytes.assign(it->data.begin(), it->data.end());
  return result;
}

}  // namespace
}  // namespace pv::platform

using namespace pv::platform;

// handle is cleared first, so it is 0 even on failure. A version resource with no bytes is
// reported as ERROR_RESOURCE_TYPE_NOT_FOUND.
DWORD GetFileVersionInfoSizeW(LPCWSTR file_name, LPDWORD handle) {
  if (handle) *handle = 0;
  const VersionBlock block = ReadVersionBlock(file_name);
  if (block.error != 0) {
    SetLastError(block.error);
    return 0;
  }
  if (block.bytes.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(block.bytes.size());
}

// The second parameter is ignored. The whole block must fit in data, and bytes of data past the
// block's length are left as they were.
BOOL GetFileVersionInfoW(LPCWSTR file_name, DWORD, DWORD size, LPVOID data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const VersionBlock block = ReadVersionBlock(file_name);
  if (block.error != 0) {
    SetLastError(block.error);
    return FALSE;
  }
  // A cut-off block would let VerQueryValueW read past the caller's buffer.
  if (size < block.bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.bytes.data(), block.bytes.size());
  return TRUE;
}

// Only the root sub-block "\" is answered. The answer is a pointer into the caller's own block,
// not a copy.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, UINT* length) {
  if (block == nullptr || sub_block == nullptr || buffer == nullptr || length == nullptr) return FALSE;
  if (std::u16string_view(sub_block) != u"\\") return FALSE;
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  // The block states its own length; read that first, then check the whole block.
  const std::size_t declared = bytes[0] | (bytes[1] << 8);
  // The span is exactly the declared length, so a block that claims less than the header plus the
  // fixed information is refused.
  const auto offset = FixedFileInfoOffset(std::span(bytes, declared));
  if (!offset) return FALSE;
  *buffer = const_cast<std::uint8_t*>(bytes + *offset);
  *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}
