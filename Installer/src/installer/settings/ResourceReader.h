#pragma once

#include <string>
#include <string_view>

#include "Installer/src/installer/catalogue/version.h"
#include "Installer/src/installer/settings/DownloadArguments.h"
#include "platform/include/win_types.h"

// The configuration that an installer executable carries as resources of its own file.
// The readers never fail loudly: a missing resource is empty text or an empty map, and
// the callers decide what that means.
namespace ZundInstaller {

inline constexpr WORD SettingsDocumentResourceId = 10005;
inline constexpr WORD SettingsValidatorResourceId = 10007;
inline constexpr WORD FeatureModulesResourceId = 10008;
inline constexpr WORD DownloadParamsResourceId = 10000;
inline constexpr char16_t SettingsResourceType[] = u"settings";
inline constexpr char16_t DownloadResourceType[] = u"DOWNLOAD";

// The resource's bytes exactly; empty when it is missing, of size 0 or cannot be loaded.
// `module` is null or the running executable's own module.
std::string ReadResourceText(HMODULE module, WORD id, const char16_t* type);

// The signed settings document (settings 10005) and the feature-to-module table
// (settings 10008) as text.
std::string GetSettingsResource(HMODULE module);
std::string GetFeatureModulesResource(HMODULE module);

// The download parameters (DOWNLOAD 10000); empty when missing, empty or not an object
// of string members (the last is logged as an error).
DownloadArguments GetDownloadArguments(HMODULE module);

// The parameters of a DOWNLOAD text: one JSON object whose members are all strings.
// Anything else is logged and gives an empty map.
DownloadArguments ParseDownloadArguments(std::string_view text);

// The product version (not the file version) of an executable's version resource;
// 0.0.0.0 when it has none. `path` is a Windows path.
Version GetFileProductVersion(const std::u16string& path);

}  // namespace ZundInstaller
