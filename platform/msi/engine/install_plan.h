#pragma once

// What an operation does with a package on this machine: where its folders are, which
// features are to be local, which components that makes, and the formatted texts of its
// rows.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/msi/engine/package_tables.h"

namespace pv::platform::msi_engine {

using PropertyMap = std::map<std::u16string, std::u16string>;

// The folder properties the Windows Installer sets on this machine (ProgramFilesFolder,
// ProgramMenuFolder, ...), as Windows paths ending in "\".
PropertyMap SystemFolderProperties(bool os_64bit);

// Every Directory key's Windows path (ending in "\"), also set as its property. A
// directory whose key is already a property (the command line's target folder, or a
// system folder) takes that path; the rest are built below their parents.
void ResolveDirectories(const PackageTables& tables, PropertyMap& properties);

// Formatted text: [PROPERTY], [#File] (the file's full path), [$Component] (its folder),
// [\c] (the character c) and [~] (a null character).
std::u16string FormatText(std::u16string_view text, const PackageTables& tables, const PropertyMap& properties);

// Feature selection. `current` is the set of local features before the operation
// (empty for a new install).
struct FeatureRequest {
  std::set<std::u16string> add_local;  // ADDLOCAL ("ALL" expanded by the caller)
  std::set<std::u16string> remove;     // REMOVE
  bool explicit_selection = false;     // ADDLOCAL or REMOVE given
  int install_level = 1;
};

// The features to be local: by level for a new install without a selection, else the
// current ones with the selection applied; a local feature takes its parents along, an
// absent one its children. Throws PackageRefused for a feature the package lacks.
std::set<std::u16string> SelectFeatures(const PackageTables& tables, const std::set<std::u16string>& current,
                                        const FeatureRequest& request, bool new_install);

// The components of a set of features.
std::set<std::u16string> ComponentsOf(const PackageTables& tables, const std::set<std::u16string>& features);

// Whether a component goes to the 64-bit view and folders: its 64-bit attribute, or a
// 64-bit package (whose builders do not always mark components).
bool Is64BitComponent(const PackageTables& tables, const ComponentRow& component);

// Compares dotted versions part by part as numbers: <0, 0, >0.
int CompareVersions(std::u16string_view a, std::u16string_view b);

}  // namespace pv::platform::msi_engine
