// Reading the running executable's own resources.

#include <functional>

#include "platform/include/kernel32.h"
#include "platform/kernel32/modules.h"
#include "platform/kernel32/own_image.h"

namespace pv::platform {
namespace {

// The resources of `module`, or null (with the last error set) for a module that is not
// the executable: no other module of this process carries resources.
const OwnImage* ImageOf(HMODULE module) {
  if (!IsProgramModule(module)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return &OwnExecutableImage();
}

// The entry behind a handle FindResourceW gave out, or null for anything else.
const ResourceEntry* EntryOf(const OwnImage& image, HRSRC resource) {
  if (resource == nullptr || image.entries.empty()) return nullptr;
  const auto* candidate = reinterpret_cast<const ResourceEntry*>(resource);
  const ResourceEntry* first = image.entries.data();
  const ResourceEntry* end = first + image.entries.size();
  if (std::less<const ResourceEntry*>()(candidate, first) || !std::less<const ResourceEntry*>()(candidate, end)) {
    return nullptr;
  }
  const auto offset = reinterpret_cast<ULONG_PTR>(candidate) - reinterpret_cast<ULONG_PTR>(first);
  return offset % sizeof(ResourceEntry) == 0 ? candidate : nullptr;
}

}  // namespace
}  // namespace pv::platform

using namespace pv::platform;

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (name == nullptr || type == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const OwnImage* image = ImageOf(module);
  if (!image) return nullptr;
  if (!image->has_archive) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  ResourceLookupError error = ResourceLookupError::kNone;
  const ResourceEntry* entry =
      FindResourceEntry(image->entries, ResourceKey::FromArgument(type), ResourceKey::FromArgument(name), error);
  if (!entry) {
    SetLastError(error == ResourceLookupError::kTypeNotFound ? ERROR_RESOURCE_TYPE_NOT_FOUND
                                                             : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const OwnImage* image = ImageOf(module);
  if (!image) return 0;
  const ResourceEntry* entry = EntryOf(*image, resource);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(entry->data.size());
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const OwnImage* image = ImageOf(module);
  if (!image) return nullptr;
  const ResourceEntry* entry = EntryOf(*image, resource);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // An empty resource still loads: its pointer is valid, with nothing to read behind it.
  static const std::uint8_t kNothing = 0;
  return const_cast<std::uint8_t*>(entry->data.empty() ? &kNothing : entry->data.data());
}

// A loaded resource is already the address of its bytes.
LPVOID LockResource(HGLOBAL resource) { return resource; }
