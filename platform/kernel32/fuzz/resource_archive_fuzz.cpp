// Fuzzes the reading of an executable's appended blocks and its resource archive: whatever
// the bytes, the readers stay inside them.

#include <cstdint>
#include <span>

#include "platform/kernel32/executable_layout.h"
#include "platform/kernel32/resource_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pv::platform;
  const std::span<const std::uint8_t> bytes(data, size);
  (void)SplitExecutable(bytes);
  const auto entries = ParseResourceArchive(bytes);
  if (entries) {
    ResourceLookupError error = ResourceLookupError::kNone;
    (void)FindResourceEntry(*entries, ResourceKey::Text(u"settings"), ResourceKey::Number(10005), error);
    (void)SerializeResourceArchive(*entries);
  }
  return 0;
}
