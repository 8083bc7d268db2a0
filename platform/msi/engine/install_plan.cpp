/*
 * Turns a package's tables and properties into what an operation acts on. SystemFolderProperties
 * supplies the fixed Windows folders, including ROOTDRIVE, which ResolveDirectories reads with
 * at() for root directories, so those properties must be present first. ResolveDirectories writes
 * every Directory id as a path property, and FormatText then expands [..] references against those
 * properties. SelectFeatures derives the set of local features from the current state and a
 * request, and ComponentsOf maps that set to components.
 */
#include "platform/msi/engine/install_plan.h"

#include <functional>

#include "platform/machine/text.h"

namespace pv::platform::msi_engine {
namespace {

std::u16string WithBackslash(std::u16string path) {
  // An empty path becomes a lone backslash.
  if (path.empty() || path.back() != u'\\') path.push_back(u'\\');
  return path;
}

const FeatureRow* FindFeature(const PackageTables& tables, std::u16string_view id) {
  for (const auto& feature : tables.features) {
    if (feature.id == id) return &feature;
  }
  return nullptr;
}

}  // namespace

PropertyMap SystemFolderProperties(bool os_64bit) {
  PropertyMap folders = {
      {u"ROOTDRIVE", u"C:\\"},
      {u"WindowsFolder", u"C:\\Windows\\"},
      {u"CommonAppDataFolder", u"C:\\ProgramData\\"},
      {u"ProgramMenuFolder", u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"},
      {u"StartMenuFolder", u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\"},
      {u"DesktopFolder", u"C:\\Users\\Public\\Desktop\\"},
  };
  // On a 64-bit system the plain folder names point to the 32-bit locations and the "64" names to
  // the native ones; a 32-bit system gets no "64" names.
  if (os_64bit) {
    folders[u"ProgramFilesFolder"] = u"C:\\Program Files (x86)\\";
    folders[u"ProgramFiles64Folder"] = u"C:\\Program Files\\";
    folders[u"SystemFolder"] = u"C:\\Windows\\SysWOW64\\";
    folders[u"System64Folder"] = u"C:\\Windows\\System32\\";
    folders[u"CommonFilesFolder"] = u"C:\\Program Files (x86)\\Common Files\\";
    folders[u"CommonFiles64Folder"] = u"C:\\Program Files\\Common Files\\";
  } else {
    folders[u"ProgramFilesFolder"] = u"C:\\Program Files\\";
    folders[u"SystemFolder"] = u"C:\\Windows\\System32\\";
    folders[u"CommonFilesFolder"] = u"C:\\Program Files\\Common Files\\";
  }
  return folders;
}

void ResolveDirectories(const PackageTables& tables, PropertyMap& properties) {
  std::map<std::u16string, std::u16string> resolved;
  // Memoised recursion: each id resolves once, and depth beyond 64 is refused as a cycle, so a
  // chain of parents more than 64 deep is refused too.
  std::function<std::u16string(const std::u16string&, int)> resolve = [&](const std::u16string& id, int depth) {
    if (depth > 64) throw PackageRefused("the Directory table has a cycle at " + ToUtf8(id));
    if (const auto found = resolved.find(id); found != resolved.end()) return found->second;
    std::u16string path;
    // A non-empty property of the same id, such as a folder set on the command line, overrides the
    // table row.
    if (const auto property = properties.find(id); property != properties.end() && !property->second.empty()) {
      path = WithBackslash(property->second);
    } else {
      const auto row = tables.directories.find(id);
      if (row == tables.directories.end()) throw PackageRefused("unknown directory " + ToUtf8(id));
      if (row->second.parent.empty() || row->second.parent == id) {
        // A root takes TARGETDIR when set, or else ROOTDRIVE as it stands; properties.at throws
        // when ROOTDRIVE is absent.
        path = properties.count(u"TARGETDIR") ? WithBackslash(properties.at(u"TARGETDIR")) : properties.at(u"ROOTDRIVE");
      } else {
        path = resolve(row->second.parent, depth + 1);
        // "." keeps the parent's path; otherwise, with ProgramFilesFolder "C:\Program Files\" and
        // DefaultDir "App", the result is "C:\Program Files\App\".
        if (row->second.default_dir != u".") path = WithBackslash(path + row->second.default_dir);
      }
    }
    resolved[id] = path;
    return path;
  };
  for (const auto& [id, row] : tables.directories) resolve(id, 0);
  // Paths are written back only after every id is resolved, so properties are not changed while
  // resolution is still running.
  for (const auto& [id, path] : resolved) properties[id] = path;
}

std::u16string FormatText(std::u16string_view text, const PackageTables& tables, const PropertyMap& properties) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'[') {
      out.push_back(text[i]);
      continue;
    }
    // The first ']' closes the reference, so brackets do not nest; a '[' with no ']' is copied out
    // with the rest of the text.
    const auto close = text.find(u']', i + 1);
    if (close == std::u16string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    const std::u16string_view inner = text.substr(i + 1, close - i - 1);
    i = close;
    if (inner.size() == 2 && inner[0] == u'\\') {
      out.push_back(inner[1]);
    } else if (inner == u"~") {
      // "[~]" yields a null character.
      out.push_back(u'\0');
    } else if (!inner.empty() && (inner[0] == u'#' || inner[0] == u'!')) {
      // "[#id]" and "[!id]" both expand to the file's component directory plus its name; an
      // unknown file or directory adds nothing.
      for (const auto& file : tables.files) {
        if (file.id != inner.substr(1)) continue;
        for (const auto& component : tables.components) {
          if (component.id == file.component) {
            const auto dir = properties.find(component.directory);
            if (dir != properties.end()) out += dir->second + file.name;
          }
        }
      }
    } else if (!inner.empty() && inner[0] == u'$') {
      for (const auto& component : tables.components) {
        if (component.id == inner.substr(1)) {
          const auto dir = properties.find(component.directory);
          if (dir != properties.end()) out += dir->second;
        }
      }
    } else if (const auto property = properties.find(std::u16string(inner)); property != properties.end()) {
      out += property->second;
    }
  }
  return out;
}

std::set<std::u16string> SelectFeatures(const PackageTables& tables, const std::set<std::u16string>& current,
                                        const FeatureRequest& request, bool new_install) {
  // Every named feature is checked before any change, so an unknown name refuses the whole
  // request.
  for (const auto& name : request.add_local) {
    if (!FindFeature(tables, name)) throw PackageRefused("the package has no feature " + ToUtf8(name));
  }
  for (const auto& name : request.remove) {
    if (!FindFeature(tables, name)) throw PackageRefused("the package has no feature " + ToUtf8(name));
  }
  std::set<std::u16string> local;
  if (new_install && !request.explicit_selection) {
    for (const auto& feature : tables.features) {
      // Level 0 is never selected; other features are selected when their level is at most the
      // install level.
      if (feature.level > 0 && feature.level <= request.install_level) local.insert(feature.id);
    }
  } else {
    local = current;
  }
  for (const auto& name : request.add_local) {
    // A local feature needs its parents.
    for (const FeatureRow* feature = FindFeature(tables, name); feature;
         feature = feature->parent.empty() ? nullptr : FindFeature(tables, feature->parent)) {
      local.insert(feature->id);
    }
  }
  if (!request.remove.empty()) {
    // An absent feature takes its children along.
    bool changed = true;
    // Removing "Core" also removes its child "Docs" and that child's children, repeating until a
    // pass adds nothing.
    std::set<std::u16string> removed = request.remove;
    while (changed) {
      changed = false;
      for (const auto& feature : tables.features) {
        if (!removed.count(feature.id) && removed.count(feature.parent)) changed = removed.insert(feature.id).second;
      }
    }
    // Removal runs after addition, so a feature both added and removed ends up absent.
    for (const auto& name : removed) local.erase(name);
  }
  // A feature whose parent is absent cannot be local.
  bool changed = true;
  while (changed) {
    changed = false;
    for (const auto& feature : tables.features) {
      if (local.count(feature.id) && !feature.parent.empty() && !local.count(feature.parent)) {
        local.erase(feature.id);
        changed = true;
      }
    }
  }
  return local;
}

std::set<std::u16string> ComponentsOf(const PackageTables& tables, const std::set<std::u16string>& features) {
  std::set<std::u16string> components;
  for (const auto& [feature, component] : tables.feature_components) {
    // A component shared by several features is included when any one of them is selected.
    if (features.count(feature)) components.insert(component);
  }
  return components;
}

bool Is64BitComponent(const PackageTables& tables, const ComponentRow& component) {
  constexpr int kComponent64Bit = 0x100;
  // Every component of a package marked x64 counts as 64-bit, whatever its own attributes.
  return (component.attributes & kComponent64Bit) != 0 || tables.x64;
}

int CompareVersions(std::u16string_view a, std::u16string_view b) {
  auto parts = [](std::u16string_view text) {
    std::vector<long> numbers;
    std::size_t start = 0;
    // Digits are read and anything else is ignored; an empty string gives a single 0, and "1."
    // gives 1 and 0.
    while (start <= text.size()) {
      auto dot = text.find(u'.', start);
      if (dot == std::u16string_view::npos) dot = text.size();
      long value = 0;
      for (std::size_t i = start; i < dot; ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') value = value * 10 + (text[i] - u'0');
      }
      numbers.push_back(value);
      start = dot + 1;
    }
    numbers.resize(4, 0);
    return numbers;
  };
  const auto x = parts(a), y = parts(b);
  for (std::size_t i = 0; i < 4; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace pv::platform::msi_engine
