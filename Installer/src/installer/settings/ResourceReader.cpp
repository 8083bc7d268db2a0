/*
 * Reads the configuration resources of a module, and the product version of a file.
 * ReadResourceText is the single path for every resource: find, size, load, lock, copy. The named
 * getters only choose the id and type, and GetDownloadArguments also parses the text into a UTF-16
 * map. Version reading takes a movable global block in an RAII wrapper, so each early return frees
 * that block.
 */
#include "Installer/src/installer/settings/ResourceReader.h"

#include <exception>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/logging/log.h"
#include "platform/include/kernel32.h"
#include "platform/include/version.h"
#include "platform/machine/text.h"

namespace ZundInstaller {

namespace {

// Global memory for the version block, released on every path.
class LockedGlobalBlock {
 public:
  explicit LockedGlobalBlock(SIZE_T size) : memory_(GlobalAlloc(GMEM_MOVEABLE, size)) {
    // The block is locked only if allocation succeeded, so a null Data() means that either step
    // failed.
    if (memory_) data_ = GlobalLock(memory_);
  }
  ~LockedGlobalBlock() {
    if (!memory_) return;
    // Unlocks before freeing, and unlocks only when the lock was taken.
    if (data_) GlobalUnlock(memory_);
    GlobalFree(memory_);
  }
  LockedGlobalBlock(const LockedGlobalBlock&) = delete;
  LockedGlobalBlock& operator=(const LockedGlobalBlock&) = delete;

  void* Data() const { return data_; }

 private:
  HGLOBAL memory_ = nullptr;
  void* data_ = nullptr;
};

}  // namespace

std::string ReadResourceText(HMODULE module, WORD id, const char16_t* type) {
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!found) return {};
  const DWORD size = SizeofResource(module, found);
  // A missing resource and an empty one both give empty text, so callers cannot tell them apart.
  if (size == 0) return {};
  const HGLOBAL loaded = LoadResource(module, found);
  const auto* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!data) return {};
  // Copies exactly size bytes, because resource data carries no terminator. Embedded NUL bytes are
  // kept.
  return std::string(data, size);
}

std::string GetSettingsResource(HMODULE module) {
  return ReadResourceText(module, SettingsDocumentResourceId, SettingsResourceType);
}

std::string GetFeatureModulesResource(HMODULE module) {
  return ReadResourceText(module, FeatureModulesResourceId, SettingsResourceType);
}

DownloadArguments GetDownloadArguments(HMODULE module) {
  PV_LOG(Installer, Debug, "reading current downloader params ...");
  const std::string text = ReadResourceText(module, DownloadParamsResourceId, DownloadResourceType);
  // Empty text returns before parsing, so a missing resource logs no error.
  if (text.empty()) return {};
  return ParseDownloadArguments(text);
}

DownloadArguments ParseDownloadArguments(std::string_view text) {
  DownloadArguments arguments;
  try {
    // Members arrive in ascending byte order of their names: of two names that differ
    // only in letter case, the later value wins under the earlier spelling.
    const auto members = nlohmann::json::parse(text).get<std::map<std::string, std::string>>();
    for (const auto& [name, value] : members) {
      arguments[pv::platform::ToUtf16(name)] = pv::platform::ToUtf16(value);
    }
  } catch (const std::exception& error) {
    // Logged under the name the support scripts look for.
    Log::Statement(Log::Module::Installer, Log::Level::Error, __FILE__, __LINE__, "_Parse",
                   [&](Log::Message& message) { message << "Failed to parse DownloadArguments: " << error.what(); });
  }
  return arguments;
}

Version GetFileProductVersion(const std::u16string& path) {
  DWORD handle = 0;
  // handle is filled here only to be passed back to GetFileVersionInfoW.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return {};
  LockedGlobalBlock block(size);
  if (!block.Data()) return {};
  // A block that could not be filled holds no version, only whatever the memory held.
  if (!GetFileVersionInfoW(path.c_str(), handle, size, block.Data())) return {};
  void* info = nullptr;
  UINT length = 0;
  // The root query "\\" gives the fixed info block. The length check rejects a block too short to
  // read as VS_FIXEDFILEINFO.
  if (!VerQueryValueW(block.Data(), u"\\", &info, &length) || !info || length < sizeof(VS_FIXEDFILEINFO)) return {};
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info);
  // Each DWORD holds two parts, high word first: MS 0x00020005 and LS 0x00010003 give 2.5.1.3.
  return Version{HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                 HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
}

}  // namespace ZundInstaller
