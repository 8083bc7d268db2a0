#pragma once

#include <string_view>

namespace ZundInstaller {

// The product's display name, as the installer's keys, folders and texts use it.
inline constexpr std::u16string_view kProductName = u"PDF Parvantel 9";

// The installer's own name: the crash handler's message-box caption and event-log text.
inline constexpr std::u16string_view kInstallerProductName = u"PDF Parvantel 9 Installer";

}  // namespace ZundInstaller
