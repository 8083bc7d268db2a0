#pragma once

// The value sets the installer settings and the options object exchange.

#include <cstdint>
#include <map>
#include <string>

namespace ZundInstaller {

// Application options of an install (bit 1 unused).
enum ApplicationOption : std::uint32_t {
  SetAsDefault = 2,
  DesktopShortcut = 4,
  QuickLaunchShortcut = 8,
  UpdateNotifications = 16,
  RunAfterInstall = 32,
  MiniMessenger = 64,
  HibernateOnClose = 128,
  NotificationSystemOff = 256,
  AppTrack = 512,
  CheckUpdates = 1024,
};

// The main module's MSI feature choices; in an available-feature mask the same bits say
// what the machine offers.
namespace FeatureBits {
enum : std::uint32_t {
  WordAddIn = 0x1,
  ExcelAddIn = 0x2,
  PowerPointAddIn = 0x4,
  PublisherAddIn = 0x8,
  OutlookAddIn = 0x10,
  InternetExplorer = 0x20,
  Firefox = 0x40,
  ExplorerPreview = 0x80,
  FirefoxViewer = 0x2000,
  ContextMenu = 0x4000,
  Thumbnails = 0x8000,
  Convert = 0x400000,
  Create = 0x800000,
  BrowserAddIns = 0x1000000,
  OfficeAddIns = 0x4000000,
  // The five Office add-ins together.
  OfficeApplications = WordAddIn | ExcelAddIn | PowerPointAddIn | PublisherAddIn | OutlookAddIn,
};
}  // namespace FeatureBits

// Completion screens to show.
enum ShowFlags : std::uint32_t { InstallCompletePopup = 1, ThankYouPage = 2, EmailCollectionWindow = 4 };

// Where MSI packages are taken from first.
enum MsiSourcePriority : std::uint32_t { Server = 0, FileSystem = 1 };

// The sub-mode of the run (1 and 7 are not set by the installer itself).
enum ExtraMode_t : std::uint32_t {
  ExtraNone = 0,
  ExtraRepair = 2,
  ExtraModify = 3,
  ExtraInstallation = 4,
  Update = 5,
  ExtraModuleInstall = 6,
  ExtraAutoUpdate = 8,
};

// MSI property name to value, ordered by name.
using PropertyMap = std::map<std::u16string, std::u16string>;
// Module identifier ("main", ...) to its properties.
using ModuleProperties = std::map<std::u16string, PropertyMap>;
// Module identifier to its feature bits.
using ModuleFeatures = std::map<std::u16string, std::uint32_t>;

// A module set's value when a check failed.
inline constexpr std::uint32_t kModulesCheckFailed = 0x80000000;

}  // namespace ZundInstaller
