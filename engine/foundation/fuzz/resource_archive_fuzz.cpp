// Feeds arbitrary blocks to the resource-archive reader: load, look up every name the
// tree yields plus a few fixed ones, and read each item (inflating compressed ones).
#include <cstddef>
#include <cstdint>

#include "engine/foundation/resource_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tool::resource_archive archive(data, size);
  if (archive.status() != tool::archive_status::ok) return 0;
  size_t total = 0;
  archive.enumerate([&](const tool::ustring& name, int) { total += archive.get(name.to_slice()).length; });
  for (const char16_t* name : {u"a", u"ui/main.htm", u"../x/./y", u"", u"/"})
    total += archive.get(tool::wchars::from_cstr(name)).length;
  return total == size_t(-1) ? 1 : 0;
}
