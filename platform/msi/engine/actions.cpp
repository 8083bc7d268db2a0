/*
 * Carries out the file, shortcut and registry steps of an install, repair or removal. Each step
 * posts its start, a line of data per item and progress ticks through ui_, and every post is
 * followed by a cancel check that throws OperationCancelled. Before any change to files, folders,
 * keys or values, the change is first announced to journal_. A file that is in use is not touched;
 * it is queued in restart_operations_ instead. TicksOf predicts the progress total from the same
 * per-item amounts that the actions later tick. Errors are shown to the user with an OK button,
 * and then OperationFailed is thrown.
 */
#include "platform/msi/engine/actions.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <system_error>

#include "platform/kernel32/open_files.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/msi/engine/cabinet.h"
#include "platform/msi/engine/compound_stream.h"
#include "platform/shell32/link_file.h"

namespace pv::platform::msi_engine {
namespace {

constexpr UINT kErrorWithOkButton = INSTALLMESSAGE_ERROR | 0x00000010;  // MB_OK | MB_ICONERROR

// Writes the value as decimal text in UTF-16, as progress and data messages need it.
std::u16string Number(std::uint64_t value) { return ToUtf16(std::to_string(value)); }

const ComponentRow* FindComponent(const PackageTables& tables, std::u16string_view id) {
  for (const auto& component : tables.components) {
    if (component.id == id) return &component;
  }
  return nullptr;
}

std::u16string FolderOf(const PackagePlan& plan, const ComponentRow& component) {
  const auto folder = plan.properties.find(component.directory);
  // A directory with no property gives an empty folder, so the file name is used alone. The folder
  // text is joined to names with no separator added.
  return folder == plan.properties.end() ? std::u16string() : folder->second;
}

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// Program images are executable on the emulated machine.
bool IsImage(std::u16string_view name) { return EndsWithIgnoreCase(name, u".exe") || EndsWithIgnoreCase(name, u".dll"); }

bool SameContent(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  // The sizes are compared first. An error from either size query counts as a difference.
  if (std::filesystem::file_size(a, error) != std::filesystem::file_size(b, error) || error) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y));
}

struct RegistryWrite {
  RegistryKeyPath key;
  std::optional<std::u16string> name;  // nullopt: the key only
  RegistryValueState value;
  std::u16string shown;  // the value as ACTIONDATA shows it
};

// Gives little-endian UTF-16 followed by a two-byte NUL terminator, the form registry strings are
// stored in.
std::vector<BYTE> Utf16Bytes(const std::u16string& text) {
  std::vector<BYTE> bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// A Registry row as the write it asks for: "#123" a DWORD, "#x0a1b" binary, "#%text"
// expandable, "##text" a string starting with "#", a text with [~] a multi-string.
RegistryWrite WriteOf(const PackagePlan& plan, const RegistryRow& row, const ComponentRow& component) {
  RegistryWrite write;
  // An unspecified root (-1) means root 2 when ALLUSERS is "1", and root 1 otherwise.
  const bool per_machine = plan.properties.count(u"ALLUSERS") && plan.properties.at(u"ALLUSERS") == u"1";
  write.key.root = row.root == -1 ? (per_machine ? 2 : 1) : row.root;
  write.key.view64 = Is64BitComponent(plan.tables, component);
  write.key.key = FormatText(row.key, plan.tables, plan.properties);
  const bool key_marker = row.name && (*row.name == u"+" || *row.name == u"-" || *row.name == u"*");
  // A row without a value, or named "+", "-" or "*", affects only the key, so name stays nullopt.
  if (!row.value || key_marker) return write;
  write.name = row.name ? FormatText(*row.name, plan.tables, plan.properties) : std::u16string();
  write.value.existed = true;
  const std::u16string& raw = *row.value;
  if (raw.starts_with(u"#x") || raw.starts_with(u"#X")) {
    write.value.type = REG_BINARY;
    const std::string hex = ToUtf8(FormatText(raw.substr(2), plan.tables, plan.properties));
    // The text is read as pairs of hex digits, and an odd last digit is dropped. For example,
    // "#x0a1b" gives the bytes 0A 1B.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      write.value.data.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    write.shown = raw;
  } else if (raw.starts_with(u"#%")) {
    write.value.type = REG_EXPAND_SZ;
    write.shown = FormatText(raw.substr(2), plan.tables, plan.properties);
    write.value.data = Utf16Bytes(write.shown);
  } else if (raw.starts_with(u"##")) {
    write.value.type = REG_SZ;
    write.shown = FormatText(raw.substr(1), plan.tables, plan.properties);
    write.value.data = Utf16Bytes(write.shown);
  } else if (raw.starts_with(u"#")) {
    write.value.type = REG_DWORD;
    write.shown = FormatText(raw.substr(1), plan.tables, plan.properties);
    std::int64_t number = 0;
    try {
      number = std::stoll(ToUtf8(write.shown));
    } catch (const std::exception&) {
      throw OperationFailed("registry value " + ToUtf8(row.id) + " is no number: " + ToUtf8(raw));
    }
    // The number is cut to 32 bits and stored low byte first. For example, "#258" gives 02 01 00
    // 00, and "#-1" gives FF FF FF FF.
    const auto dword = static_cast<std::uint32_t>(number);
    for (int i = 0; i < 4; ++i) write.value.data.push_back(static_cast<BYTE>(dword >> (8 * i)));
  } else {
    write.shown = FormatText(raw, plan.tables, plan.properties);
    if (raw.find(u"[~]") != std::u16string::npos) {
      write.value.type = REG_MULTI_SZ;
      std::u16string items = write.shown;
      // A NUL at either end of the formatted text is dropped. Utf16Bytes then ends the last item
      // with a NUL, and the two extra bytes end the list.
      if (!items.empty() && items.front() == u'\0') items.erase(0, 1);
      if (!items.empty() && items.back() == u'\0') items.pop_back();
      write.value.data = Utf16Bytes(items);
      write.value.data.push_back(0);
      write.value.data.push_back(0);
    } else {
      write.value.type = REG_SZ;
      write.value.data = Utf16Bytes(write.shown);
    }
  }
  return write;
}

// The ancestors of a key, its first component excluded ("Software\A\B" → "Software\A",
// "Software\A\B").
std::vector<std::u16string> KeyLevels(const std::u16string& key) {
  std::vector<std::u16string> levels;
  // Each backslash ends one more ancestor. For example, "Software\A\B" first gives "Software",
  // "Software\A" and "Software\A\B".
  for (std::size_t at = key.find(u'\\'); at != std::u16string::npos; at = key.find(u'\\', at + 1)) {
    levels.push_back(key.substr(0, at));
  }
  levels.push_back(key);
  // Dropping the first level means a key with no backslash gives no levels at all. The actions
  // then neither create nor delete such a key.
  if (!levels.empty()) levels.erase(levels.begin());
  return levels;
}

}  // namespace

std::filesystem::path LinuxPathOf(const std::u16string& windows_path) {
  const auto path = ToLinuxPath(windows_path);
  if (!path) throw OperationFailed("no place on this machine for " + ToUtf8(windows_path));
  return *path;
}

void Actions::ActionStart(const std::u16string& name, const std::u16string& description) {
  ui_.Verbose(u"Doing action: " + name);
  // The progress message that follows reports the action with zero ticks for each data message.
  ui_.Post(INSTALLMESSAGE_ACTIONSTART, u"Action " + ClockText() + u": " + name + u". " + description);
  ui_.Post(INSTALLMESSAGE_PROGRESS, u"1: 1 2: 0 3: 0 ");
  CheckCancel();
}

void Actions::ActionData(const std::u16string& text) {
  ui_.Post(INSTALLMESSAGE_ACTIONDATA, text);
  CheckCancel();
}

void Actions::ResetProgress(std::uint64_t total, bool backward) {
  ui_.Post(INSTALLMESSAGE_PROGRESS,
           u"1: 0 2: " + Number(total) + u" 3: " + (backward ? u"1" : u"0") + u" 4: 0 ");
  CheckCancel();
}

void Actions::Tick(std::uint64_t ticks) {
  ui_.Post(INSTALLMESSAGE_PROGRESS, u"1: 2 2: " + Number(ticks) + u" 3: 0 ");
  CheckCancel();
}

void Actions::CheckCancel() const {
  if (ui_.cancelled()) throw OperationCancelled{};
}

std::uint64_t Actions::TicksOf(const PackagePlan& plan, bool repair) {
  std::uint64_t ticks = 0;
  for (const auto& file : plan.tables.files) {
    // Each file counts its size, with a minimum of 1, exactly as InstallFiles ticks it. Removals
    // are not counted for a repair.
    if (plan.install.count(file.component)) ticks += std::max<std::uint64_t>(file.size, 1);
    if (plan.remove.count(file.component) && !repair) ticks += kItemTicks;
  }
  for (const auto& row : plan.tables.registry) {
    if (plan.install.count(row.component)) ticks += kItemTicks;
    if (plan.remove.count(row.component) && !repair) ticks += kItemTicks;
  }
  return ticks;
}

void Actions::MakeFolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  // Climbs until it reaches an existing folder or the filesystem root, collecting the folders that
  // are missing.
  for (auto at = folder; !std::filesystem::exists(at) && at != at.parent_path(); at = at.parent_path()) {
    missing.push_back(at);
  }
  // Folders are created from the outermost inward, and each is announced to the journal before it
  // is made.
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    journal_.WillCreateDirectory(*at);
    std::error_code error;
    std::filesystem::create_directory(*at, error);
    if (error) {
      const auto text = u"Error 1303. The installer has insufficient privileges to access this directory: " +
                        ToWindowsPath(*at) + u".";
      ui_.Send(kErrorWithOkButton, text);
      throw OperationFailed(ToUtf8(text));
    }
  }
}

void Actions::RemoveEmptyFolders(std::filesystem::path folder, const std::set<std::filesystem::path>& stops) {
  std::error_code error;
  while (!stops.count(folder) && folder.has_parent_path() && folder != folder.parent_path() &&
         std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error)) {
    journal_.WillRemoveDirectory(folder);
    std::filesystem::remove(folder, error);
    folder = folder.parent_path();
  }
}

bool Actions::InUse(const std::filesystem::path& file) {
  const auto id = IdentifyFile(file);
  // A file that cannot be identified is treated as not in use.
  return id && CheckFileDelete(*id) != ERROR_SUCCESS;
}

void Actions::RemoveFile(const std::filesystem::path& file) {
  std::error_code error;
  // symlink_status makes a dangling link count as present, so it is removed too.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return;
  if (InUse(file)) {
    // A nullopt target queues the file for deletion at the next restart.
    restart_operations_.push_back({ToWindowsPath(file), std::nullopt});
    return;
  }
  journal_.MoveAway(file);
}

void Actions::PlaceCopy(const std::filesystem::path& source, const std::filesystem::path& target) {
  MakeFolders(target.parent_path());
  // The old file goes first, so the copy does not land on an existing target.
  RemoveFile(target);
  journal_.WillCreateFile(target);
  std::filesystem::copy_file(source, target);
}

void Actions::CreateShortcuts(const PackagePlan& plan, const std::set<std::u16string>& components) {
  ActionStart(u"CreateShortcuts", u"Creating shortcuts");
  for (const auto& shortcut : ShortcutsOf(plan, components)) {
    ActionData(u"Shortcut: " + shortcut.path);
    const auto link = LinuxPathOf(shortcut.path);
    MakeFolders(link.parent_path());
    RemoveFile(link);
    journal_.WillCreateFile(link);
    WriteLinkFile(link, {shortcut.target, shortcut.arguments, shortcut.description});
  }
}

void Actions::RemoveShortcuts(const PackagePlan& plan, const std::set<std::u16string>& components) {
  ActionStart(u"RemoveShortcuts", u"Removing shortcuts");
  for (const auto& shortcut : ShortcutsOf(plan, components)) {
    ActionData(u"Shortcut: " + shortcut.path);
    RemoveFile(LinuxPathOf(shortcut.path));
  }
}

void Actions::RemoveRegistryValues(const PackagePlan& plan, const std::set<std::u16string>& components) {
  ActionStart(u"RemoveRegistryValues", u"Removing system registry values");
  for (const auto& row : plan.tables.registry) {
    if (!components.count(row.component)) continue;
    const auto* component = FindComponent(plan.tables, row.component);
    if (!component) continue;
    const auto write = WriteOf(plan, row, *component);
    ActionData(u"Key: " + DisplayName(write.key) + u", Name: " + write.name.value_or(u""));
    if (write.name) {
      const auto previous = ReadValue(write.key, *write.name);
      if (previous.existed) {
        journal_.WillSetValue(write.key, *write.name, previous);
        // The previous value is handed to the journal, and then it is replaced by an empty state.
        RestoreValue(write.key, *write.name, {});
      }
    }
    // Keys the removal leaves empty go too.
    const auto levels = KeyLevels(write.key.key);
    // Keys are tried from the deepest level up. The walk stops at the first key that is not empty,
    // because no key above it can be empty either.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
      const RegistryKeyPath key{write.key.root, write.key.view64, *level};
      if (!KeyExists(key)) continue;
      journal_.WillRemoveKey(key);
      if (!DeleteKeyIfEmpty(key)) break;
    }
    Tick(kItemTicks);
  }
}

void Actions::RemoveFiles(const PackagePlan& plan, const std::set<std::u16string>& components) {
  ActionStart(u"RemoveFiles", u"Removing files");
  std::set<std::filesystem::path> stops;
  // The system folders are never removed, even when they are empty.
  for (const auto& [name, folder] : SystemFolderProperties(true)) {
    if (const auto path = ToLinuxPath(folder)) stops.insert(*path);
  }
  for (const auto& file : plan.tables.files) {
    if (!components.count(file.component)) continue;
    const auto* component = FindComponent(plan.tables, file.component);
    if (!component) continue;
    const auto folder = FolderOf(plan, *component);
    ActionData(u"File: " + file.name + u", Directory: " + folder);
    const auto path = LinuxPathOf(folder + file.name);
    RemoveFile(path);
    RemoveEmptyFolders(path.parent_path(), stops);
    Tick(kItemTicks);
  }
}

void Actions::InstallFiles(const PackagePlan& plan, bool repair) {
  ActionStart(u"InstallFiles", u"Copying new files");
  struct Placement {
    const FileRow* row;
    std::filesystem::path target;
    std::u16string folder;
  };
  std::map<std::string, Placement> by_cabinet_name;
  for (const auto& file : plan.tables.files) {
    if (!plan.install.count(file.component)) continue;
    const auto* component = FindComponent(plan.tables, file.component);
    if (!component) continue;
    const auto folder = FolderOf(plan, *component);
    // Files are found in the cabinet by their File table id, which is the name each member has
    // there.
    by_cabinet_name[ToUtf8(file.id)] = {&file, LinuxPathOf(folder + file.name), folder};
  }
  if (by_cabinet_name.empty()) return;

  const auto staging = journal_.StagingFolder();
  // Only one medium is supported, whose cabinet name starts with "#" and is read from the
  // package's own streams.
  if (plan.tables.media.size() != 1 || !plan.tables.media[0].cabinet.starts_with(u"#")) {
    throw OperationFailed("the package's files are not in one cabinet stored in it");
  }
  const std::string stream = ToUtf8(plan.tables.media[0].cabinet.substr(1));
  // Read in place when its sectors follow each other (as they do in a freshly built
  // package), else from a copy.
  CabinetSource cabinet{staging / "cabinet"};
  if (const auto range = ContiguousCompoundStream(plan.package, EncodedStreamName(ToUtf16(stream)))) {
    cabinet = {plan.package, range->offset, range->size};
    ui_.Verbose(u"Reading cabinet " + ToUtf16(stream) + u" in place.");
  } else {
    CopyPackageStream(plan.package, stream, cabinet.file);
    ui_.Verbose(u"Reading cabinet " + ToUtf16(stream) + u" from a copy.");
  }

  // A staged file goes into place when the next one starts (or at the end), with its ticks.
  const Placement* pending = nullptr;
  std::filesystem::path pending_stage;
  std::size_t staged = 0;
  // The extractor names the next member before it writes that member out. The previous member is
  // therefore complete when the next one is announced, and the last one is complete only after
  // ExtractCabinet returns.
  auto place_pending = [&] {
    if (!pending) return;
    const auto& target = pending->target;
    // In a repair, an identical file already in place is kept, and the staged copy is thrown away.
    if (repair && std::filesystem::exists(target) && SameContent(pending_stage, target)) {
      std::filesystem::remove(pending_stage);
    } else {
      MakeFolders(target.parent_path());
      // A file in use is replaced at the next restart by the new one, placed beside it.
      const bool in_use = std::filesystem::exists(target) && InUse(target);
      auto placed = target;
      if (in_use) {
        placed += ".new";
        RemoveFile(placed);
      } else {
        RemoveFile(target);
      }
      journal_.WillCreateFile(placed);
      std::error_code error;
      std::filesystem::rename(pending_stage, placed, error);
      if (error) {
        const auto text = u"Error 1310. Error writing to file: " + pending->folder + pending->row->name +
                          u".  Verify that you have access to that directory.";
        ui_.Send(kErrorWithOkButton, text);
        throw OperationFailed(ToUtf8(text));
      }
      // Files ending in .exe or .dll become executable, and every other file gets 0644.
      chmod(placed.c_str(), IsImage(pending->row->name) ? 0755 : 0644);
      // The restart operation later moves "name.new" over the original file.
      if (in_use) restart_operations_.push_back({ToWindowsPath(placed), ToWindowsPath(target)});
    }
    // The ticks are posted even when a repair kept the existing file, so the total from TicksOf is
    // still reached.
    Tick(std::max<std::uint64_t>(pending->row->size, 1));
    pending = nullptr;
  };

  std::exception_ptr failure;
  try {
    ExtractCabinet(cabinet, staging, [&](const std::string& name) -> std::optional<std::string> {
      try {
        place_pending();
        const auto found = by_cabinet_name.find(name);
        // An empty name tells the extractor to skip a member that is not to be installed. A
        // staging name such as "f0" or "f1" tells it where to write the member.
        if (found == by_cabinet_name.end()) return std::string();  // not to be installed
        ActionData(u"File: " + found->second.row->name + u",  Directory: " + found->second.folder + u",  Size: " +
                   Number(found->second.row->size));
        pending = &found->second;
        const std::string stage_name = "f" + std::to_string(staged++);
        pending_stage = staging / stage_name;
        return stage_name;
      } catch (...) {
        // The exception is kept here rather than thrown through the extractor. nullopt reports the
        // failure to the extractor, and the exception is rethrown after the copied cabinet is
        // cleaned up.
        failure = std::current_exception();
        return std::nullopt;
      }
    });
  } catch (const CabinetError& error) {
    // Running out of space is reported as error 1310, and any other cabinet fault as error 1335
    // with the extractor's message.
    const auto text = error.out_of_space()
                          ? std::u16string(u"Error 1310. Error writing to file. There is not enough space on the disk.")
                          : u"Error 1335. The cabinet file required for this installation is corrupt and cannot be "
                            u"used. " + ToUtf16(error.what());
    ui_.Send(kErrorWithOkButton, text);
    throw OperationFailed(ToUtf8(text));
  }
  if (cabinet.size == 0) std::filesystem::remove(cabinet.file);
  if (failure) std::rethrow_exception(failure);
  // This places the last staged member, which no later member announcement could trigger.
  place_pending();
  CheckCancel();
}

void Actions::WriteRegistryValues(const PackagePlan& plan) {
  ActionStart(u"WriteRegistryValues", u"Writing system registry values");
  for (const auto& row : plan.tables.registry) {
    if (!plan.install.count(row.component)) continue;
    const auto* component = FindComponent(plan.tables, row.component);
    if (!component) continue;
    const auto write = WriteOf(plan, row, *component);
    ActionData(u"Key: " + DisplayName(write.key) + u", Name: " + write.name.value_or(u"") + u", Value: " + write.shown);
    try {
      // Missing levels are created from the shallowest down, each announced to the journal first.
      for (const auto& level : KeyLevels(write.key.key)) {
        const RegistryKeyPath key{write.key.root, write.key.view64, level};
        if (KeyExists(key)) continue;
        journal_.WillCreateKey(key);
        CreateKey(key);
      }
      if (write.name) {
        // The value's current state is handed to the journal before the new value is written.
        journal_.WillSetValue(write.key, *write.name, ReadValue(write.key, *write.name));
        WriteValue(write.key, *write.name, write.value);
      }
    } catch (const RegistryAccessError& error) {
      const auto text = u"Error 1402. Could not open key: " + DisplayName(write.key) + u".  System error " +
                        Number(static_cast<std::uint64_t>(error.code())) + u".";
      ui_.Send(kErrorWithOkButton, text);
      throw OperationFailed(ToUtf8(text));
    }
    Tick(kItemTicks);
  }
}

std::vector<ShortcutRecord> ShortcutsOf(const PackagePlan& plan, const std::set<std::u16string>& components) {
  std::vector<ShortcutRecord> shortcuts;
  for (const auto& row : plan.tables.shortcuts) {
    if (!components.count(row.component)) continue;
    const auto folder = plan.properties.find(row.directory);
    // A shortcut whose directory has no property is left out.
    if (folder == plan.properties.end()) continue;
    ShortcutRecord shortcut;
    // The folder text is joined directly to the row's name, with ".lnk" added.
    shortcut.path = folder->second + row.name + u".lnk";
    shortcut.target = FormatText(row.target, plan.tables, plan.properties);
    shortcut.arguments = FormatText(row.arguments, plan.tables, plan.properties);
    // The working directory is set only when its property exists, and otherwise keeps its default.
    if (const auto wkdir = plan.properties.find(row.working_directory); wkdir != plan.properties.end()) {
      shortcut.working_directory = wkdir->second;
    }
    shortcut.description = row.description;
    shortcuts.push_back(std::move(shortcut));
  }
  return shortcuts;
}

}  // namespace pv::platform::msi_engine
