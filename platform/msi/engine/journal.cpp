/*
 * Writes an append-only undo log, one tab-separated line per change, and replays it newest first
 * to undo an operation. The Journal constructor creates the folder, its backup and staging
 * subfolders and the journal file, then writes an "operation" line holding a random id. Each Will*
 * method, and MoveAway, appends its entry before the change is made. MoveAway also does its own
 * rename into the backup folder. PendingJournal reads the id back from the first line,
 * RollBackJournal undoes the complete lines in reverse and then deletes the folder, and
 * DiscardJournal only deletes it.
 */
#include "platform/msi/engine/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/machine/text.h"

namespace pv::platform::msi_engine {
namespace {

// File name of the log inside the journal folder.
constexpr const char* kJournalFile = "journal";

// Fields are hex-encoded so that any path or value fits on one line.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    // High nibble first, so a tab byte 0x09 becomes "09" and can no longer split a field.
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

std::string Unhex(const std::string& text) {
  std::string out;
  // Reads two digits at a time, for example "2f" gives '/'; a lone last digit is not read, and a
  // non-hex pair makes std::stoi throw, which RollBackJournal catches per entry.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Yields three tab-separated fields that KeyOf reads back at at, at+1 and at+2; for example root
// 2, 64-bit view and key "Software" give "2\t64\t536f667477617265".
std::string KeyFields(const RegistryKeyPath& key) {
  return std::to_string(key.root) + "\t" + (key.view64 ? "64" : "32") + "\t" + Hex(ToUtf8(key.key));
}

// A tab at the very end of a line yields no empty last field, so a "value" entry with empty data
// splits into 7 fields, not 8.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

// fields.at throws std::out_of_range on a short line.
RegistryKeyPath KeyOf(const std::vector<std::string>& fields, std::size_t at) {
  return {std::stoi(fields.at(at)), fields.at(at + 1) == "64", ToUtf16(Unhex(fields.at(at + 2)))};
}

// The complete lines of the journal; a last line cut by a killed process is left out
// (its change was never made: the entry is written before the change).
std::vector<std::string> ReadLines(const std::filesystem::path& folder) {
  // A missing file leaves the stream failed and the text empty, which gives no lines.
  std::ifstream in(folder / kJournalFile, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only text ending in '\n' becomes a line; bytes after the last newline are dropped.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Entry kinds it does not know are ignored.
void UndoEntry(const std::vector<std::string>& fields) {
  const std::string& kind = fields.at(0);
  std::error_code ignored;
  if (kind == "dir") {
    std::filesystem::remove(Unhex(fields.at(1)), ignored);  // only when empty
  } else if (kind == "file") {
    std::filesystem::remove(Unhex(fields.at(1)), ignored);
  } else if (kind == "moved") {
    const std::filesystem::path file = Unhex(fields.at(1));
    const std::filesystem::path backup = Unhex(fields.at(2));
    // No backup means the rename never happened and the file is still in place, so nothing is
    // touched.
    if (std::filesystem::exists(backup, ignored)) {
      std::filesystem::remove(file, ignored);
      // The parent may have been removed by the operation, so it is recreated for the rename to
      // land in.
      std::filesystem::create_directories(file.parent_path(), ignored);
      std::filesystem::rename(backup, file, ignored);
    }
  } else if (kind == "rmdir") {
    std::filesystem::create_directories(Unhex(fields.at(1)), ignored);
  } else if (kind == "rmkey") {
    CreateKey(KeyOf(fields, 1));
  } else if (kind == "key") {
    // Removed only if it holds no subkeys or values, so a key that gained other content is kept.
    DeleteKeyIfEmpty(KeyOf(fields, 1));
  } else if (kind == "value") {
    RegistryValueState state;
    // Field layout: 0 kind, 1 to 3 key, 4 hex name, 5 existed, 6 type, 7 hex data (absent when the
    // data was empty).
    state.existed = fields.at(5) == "1";
    state.type = static_cast<DWORD>(std::stoul(fields.at(6)));
    const std::string data = Unhex(fields.size() > 7 ? fields.at(7) : "");
    state.data.assign(data.begin(), data.end());
    RestoreValue(KeyOf(fields, 1), ToUtf16(Unhex(fields.at(4))), state);
  }
}

}  // namespace

std::filesystem::path Journal::FolderIn(const std::filesystem::path& root) { return root / "installer-journal"; }

Journal::Journal(const std::filesystem::path& root) : folder_(FolderIn(root)) {
  // The id is two random_device draws in hex, concatenated with no separator.
  std::random_device random;
  std::stringstream id;
  id << std::hex << random() << random();
  id_ = id.str();
  std::filesystem::create_directories(folder_ / "backup");
  std::filesystem::create_directories(StagingFolder());
  // Without O_TRUNC an existing journal would be extended rather than replaced, hence the
  // constructor's precondition.
  fd_ = open((folder_ / kJournalFile).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot write the installer journal");
  // This first line is what PendingJournal reads the id from.
  Append({"operation", id_});
}

Journal::~Journal() {
  if (fd_ >= 0) close(fd_);
}

void Journal::Append(const std::vector<std::string>& fields) {
  std::string line;
  // Joins fields with tabs and puts no tab before the first.
  for (const auto& field : fields) line += (line.empty() ? "" : "\t") + field;
  line += "\n";
  // One write per entry: a killed process leaves at most a cut last line.
  const ssize_t written = write(fd_, line.data(), line.size());
  if (written != static_cast<ssize_t>(line.size())) {
    throw std::system_error(errno, std::generic_category(), "cannot write the installer journal");
  }
  // Counts only entries fully written.
  ++entries_;
}

void Journal::WillCreateDirectory(const std::filesystem::path& folder) { Append({"dir", Hex(folder.string())}); }

void Journal::WillCreateFile(const std::filesystem::path& file) { Append({"file", Hex(file.string())}); }

void Journal::MoveAway(const std::filesystem::path& file) {
  // Backups are numbered 0, 1, 2, ... within this journal. If the rename then throws, the entry
  // stays without a backup, and UndoEntry skips it.
  const auto backup = folder_ / "backup" / std::to_string(backups_++);
  Append({"moved", Hex(file.string()), Hex(backup.string())});
  std::filesystem::rename(file, backup);
}

void Journal::WillRemoveDirectory(const std::filesystem::path& folder) { Append({"rmdir", Hex(folder.string())}); }

void Journal::WillCreateKey(const RegistryKeyPath& key) { Append({"key", KeyFields(key)}); }

void Journal::WillRemoveKey(const RegistryKeyPath& key) { Append({"rmkey", KeyFields(key)}); }

void Journal::WillSetValue(const RegistryKeyPath& key, const std::u16string& name, const RegistryValueState& previous) {
  Append({"value", KeyFields(key), Hex(ToUtf8(name)), previous.existed ? "1" : "0", std::to_string(previous.type),
          Hex(std::string(previous.data.begin(), previous.data.end()))});
}

// Returns nullopt when there is no folder. It returns "" when there is no complete line or the
// first line is not "operation\t<id>"; otherwise it returns the id, for example "ab12" from
// "operation\tab12".
std::optional<std::string> PendingJournal(const std::filesystem::path& root) {
  const auto folder = Journal::FolderIn(root);
  std::error_code ignored;
  if (!std::filesystem::exists(folder, ignored)) return std::nullopt;
  const auto lines = ReadLines(folder);
  if (lines.empty()) return std::string();  // killed before its first entry: nothing to undo
  const auto fields = Split(lines.front());
  return fields.size() == 2 && fields[0] == "operation" ? fields[1] : std::string();
}

// Counts complete lines, the operation line included.
std::size_t JournalEntries(const std::filesystem::path& root) { return ReadLines(Journal::FolderIn(root)).size(); }

void RollBackJournal(const std::filesystem::path& root, const std::function<void()>& step) {
  const auto folder = Journal::FolderIn(root);
  const auto lines = ReadLines(folder);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    try {
      UndoEntry(Split(*line));
    } catch (const std::exception&) {
      // best effort: the other entries are still undone
    }
    // Called for every line, including ones whose undo failed and the operation line.
    if (step) step();
  }
  DiscardJournal(root);
}

void DiscardJournal(const std::filesystem::path& root) {
  std::error_code ignored;
  // Failures to delete are ignored.
  std::filesystem::remove_all(Journal::FolderIn(root), ignored);
}

}  // namespace pv::platform::msi_engine
