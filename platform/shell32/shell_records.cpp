/*
 * Stores shell requests as JSON lines under <root>/shell, one file per kind of record. Writers
 * append one serialized object per write call, and readers parse every nonempty line back in file
 * order. JSON null maps to absent text, and a missing process_id key maps to none. Both sides
 * reject a root that is not a directory, but only writers create the shell folder.
 */
#include "platform/shell32/shell_records.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

constexpr const char* kExecutedFile = "executed.jsonl";
constexpr const char* kChangesFile = "change-notifications.jsonl";

std::filesystem::path ShellFolder(const std::filesystem::path& root) { return root / "shell"; }

// Absent text becomes JSON null, not an empty string, so null and empty survive the round trip.
nlohmann::json Text(const std::optional<std::u16string>& text) {
  return text ? nlohmann::json(ToUtf8(*text)) : nlohmann::json(nullptr);
}

std::optional<std::u16string> Text(const nlohmann::json& json, const char* name) {
  const auto& value = json.at(name);
  if (value.is_null()) return std::nullopt;
  return ToUtf16(value.get<std::string>());
}

// One line in one write on a file opened for appending: lines of processes writing at
// once do not mix.
void AppendLine(const std::filesystem::path& root, const char* file, const nlohmann::json& json) {
  if (!std::filesystem::is_directory(root)) {
    throw MachineRootError("the machine root " + root.string() + " does not exist; set " + kMachineRootVariable +
                           " to a provisioned machine root");
  }
  std::filesystem::create_directories(ShellFolder(root));
  const auto path = ShellFolder(root) / file;
  const std::string line = json.dump() + "\n";
  // O_APPEND places every write at the current end, so concurrent writers do not overwrite each
  // other. O_CLOEXEC keeps the descriptor out of programs started later.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  const auto written = ::write(fd, line.data(), line.size());
  // errno is saved before close can change it.
  const int error = errno;
  ::close(fd);
  // A short write counts as a failure too.
  if (written != static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
  }
}

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& root, const char* file) {
  if (!std::filesystem::is_directory(root)) {
    throw MachineRootError("the machine root " + root.string() + " does not exist; set " + kMachineRootVariable +
                           " to a provisioned machine root");
  }
  std::vector<nlohmann::json> lines;
  const auto path = ShellFolder(root) / file;
  // A missing file gives a failed stream, so the loop reads nothing and an empty list is returned.
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    try {
      lines.push_back(nlohmann::json::parse(line));
    } catch (const std::exception& e) {
      throw std::runtime_error(path.string() + " holds a damaged record: " + e.what());
    }
  }
  return lines;
}

}  // namespace

std::vector<ShellExecuteRecord> ReadShellExecuteRecords(const std::filesystem::path& root) {
  std::vector<ShellExecuteRecord> records;
  for (const auto& json : ReadLines(root, kExecutedFile)) {
    std::optional<DWORD> process_id;
    // process_id is written only when a program was started, so the key may be missing.
    if (const auto it = json.find("process_id"); it != json.end()) process_id = it->get<DWORD>();
    // The file field is always written as a string, never null, so its optional is dereferenced
    // directly.
    records.push_back({Text(json, "verb"), *Text(json, "file"), Text(json, "parameters"), Text(json, "directory"),
                       json.at("show").get<INT>(), process_id});
  }
  return records;
}

std::vector<ChangeNotifyRecord> ReadChangeNotifyRecords(const std::filesystem::path& root) {
  std::vector<ChangeNotifyRecord> records;
  for (const auto& json : ReadLines(root, kChangesFile)) {
    records.push_back({json.at("event").get<LONG>(), json.at("flags").get<UINT>(), Text(json, "item1"),
                       Text(json, "item2")});
  }
  return records;
}

void AppendShellExecuteRecord(const std::filesystem::path& root, const ShellExecuteRecord& record) {
  nlohmann::json json = {{"verb", Text(record.verb)},
                         {"file", ToUtf8(record.file)},
                         {"parameters", Text(record.parameters)},
                         {"directory", Text(record.directory)},
                         {"show", record.show}};
  // The key is omitted, not set to null, when nothing was started.
  if (record.process_id) json["process_id"] = *record.process_id;
  AppendLine(root, kExecutedFile, json);
}

void AppendChangeNotifyRecord(const std::filesystem::path& root, const ChangeNotifyRecord& record) {
  AppendLine(root, kChangesFile,
             {{"event", record.event}, {"flags", record.flags}, {"item1", Text(record.item1)}, {"item2", Text(record.item2)}});
}

}  // namespace pv::platform
