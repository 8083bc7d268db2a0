/*
 * Interprets the batch language. RunCommandText chooses between a batch file and a single command
 * line. RunBatchFile reads the file into a Script of lines and steps through them with
 * Script::next, which Goto moves and which Exit or goto :eof stop through Script::ended. Each line
 * passes through RunLine, which skips labels and expands %-references, then through RunCommand,
 * which dispatches on the upcased first word. Every command reads and sets the one error_level_,
 * which becomes the exit code. exit_requested_ stops the line loop for an exit without /B.
 */
#include "platform/programs/cmd/batch_interpreter.h"

#include <fstream>
#include <sstream>

#include "platform/include/kernel32.h"
#include "platform/machine/clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/programs/cmd/batch_words.h"

namespace pv::platform {
namespace {

// The error level set for a command name that is not recognized; the script carries on.
constexpr int kNotRecognized = 9009;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Also strips '@', so "@echo off" runs as "echo off"; any mix of leading blanks and '@' goes.
std::u16string_view TrimLeft(std::u16string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == u'@')) text.remove_prefix(1);
  return text;
}

// The first word of a command (up to a blank) and the text after it.
std::u16string_view FirstWord(std::u16string_view text, std::u16string_view& rest) {
  // Not quote-aware: "echo  hi" gives "echo" with rest "hi", and a quoted name containing a blank
  // splits at that blank.
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  rest = TrimLeft(text.substr(end));
  return text.substr(0, end);
}

// A lone "/" is not a switch, which keeps word[1] in range for callers.
bool IsSwitch(const std::u16string& word) { return word.size() >= 2 && word[0] == u'/'; }

// Any attribute result counts, so directories exist too.
bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsBatchFile(const std::u16string& path) {
  // Upcased so that ".bat", ".Bat" and ".CMD" all match; a directory named like a batch file is
  // excluded.
  const auto upper = Upcase(path);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (upper.ends_with(u".BAT") || upper.ends_with(u".CMD"));
}

// cmd.exe's texts for the errors its file commands meet.
const char* ErrorText(unsigned long error) {
  // Other codes return nullptr, and Report prints them as a number.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
    case ERROR_DIR_NOT_EMPTY:
      return "The directory is not empty.";
    case ERROR_DIRECTORY:
      return "The directory name is invalid.";
    case ERROR_INVALID_NAME:
      return "The filename, directory name, or volume label syntax is incorrect.";
    default:
      return nullptr;
  }
}

}  // namespace

int BatchInterpreter::RunCommandText(std::u16string_view text) {
  // The whole text, less trailing blanks, is tried first, so an unquoted path containing blanks
  // still names a batch file. Otherwise the first quote-aware word is tried, with the remaining
  // words as arguments.
  text = TrimLeft(text);
  std::u16string whole(text);
  while (!whole.empty() && IsBlank(whole.back())) whole.pop_back();
  if (IsBatchFile(whole)) return RunBatchFile(whole, {});
  const auto words = SplitBatchWords(text);
  if (!words.empty() && IsBatchFile(words[0].text)) {
    std::vector<std::u16string> arguments;
    for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(words[i].text);
    return RunBatchFile(words[0].text, arguments);
  }
  Script script;
  // One empty argument, so %0 and %1..%9 expand to nothing in a single command.
  script.arguments = {u""};
  RunLine(text, script);
  return error_level_;
}

int BatchInterpreter::RunBatchFile(const std::u16string& windows_path, const std::vector<std::u16string>& arguments) {
  const auto linux_path = ToLinuxPath(windows_path);
  // A path with no Linux form opens an empty path, which fails and reports the same message as a
  // missing file.
  std::ifstream in(linux_path ? *linux_path : std::filesystem::path(), std::ios::binary);
  if (!in) {
    errors_ << "The batch file cannot be found.\n";
    return 1;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  Script script;
  script.arguments.push_back(windows_path);
  script.arguments.insert(script.arguments.end(), arguments.begin(), arguments.end());
  // Lines end in LF; any CRs before it (text-mode writers double them) belong to no command.
  std::u16string line;
  // Splits only at LF and drops the CRs before it: "a\r\r\nb" gives the lines "a" and "b". A final
  // line without LF is kept if non-empty.
  for (const char16_t c : ToUtf16(bytes.str())) {
    if (c == u'\n') {
      while (!line.empty() && line.back() == u'\r') line.pop_back();
      script.lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == u'\r') line.pop_back();
  if (!line.empty()) script.lines.push_back(std::move(line));

  // next is advanced before the line runs, so a Goto inside it can overwrite it. The loop stops on
  // Exit, goto :eof, an unknown label, an exit without /B, or the end of the lines.
  while (!script.ended && !exit_requested_ && script.next < script.lines.size()) {
    const auto& current = script.lines[script.next++];
    RunLine(current, script);
  }
  return error_level_;
}

void BatchInterpreter::RunLine(std::u16string_view line, Script& script) {
  line = TrimLeft(line);
  // Labels reached in sequence do nothing.
  if (line.empty() || line.front() == u':') return;  // labels and "::" remarks
  // Expansion happens once, before the command word is read, so a %-reference can supply the
  // command name itself.
  RunCommand(ExpandBatchLine(line, script.arguments), script);
}

void BatchInterpreter::RunCommand(std::u16string_view command, Script& script) {
  std::u16string_view rest;
  // "Echo Hello" gives the name "ECHO" and the rest "Hello".
  const auto name = Upcase(FirstWord(TrimLeft(command), rest));
  if (name.empty() || name == u"REM") return;
  if (name == u"IF") return If(rest, script);
  if (name == u"GOTO") return Goto(rest, script);
  if (name == u"DEL" || name == u"ERASE") return Delete(rest);
  if (name == u"RMDIR" || name == u"RD") return RemoveDirectory(rest);
  if (name == u"TIMEOUT") return Timeout(rest);
  if (name == u"EXIT") return Exit(rest, script);
  if (name == u"ECHO") {
    const auto upper = Upcase(rest);
    // "echo off" and "echo on", in any case, print nothing; a bare "echo" prints an empty line.
    if (upper != u"OFF" && upper != u"ON") out_ << ToUtf8(rest) << "\n";
    return;
  }
  // Computed again to show the name in its original case.
  errors_ << "'" << ToUtf8(FirstWord(TrimLeft(command), rest))
          << "' is not recognized as an internal or external command,\noperable program or batch file.\n";
  error_level_ = kNotRecognized;
}

void BatchInterpreter::If(std::u16string_view rest, Script& script) {
  // For "if not exist C:\x del y" the words are NOT, exist, C:\x, del, y, and at becomes 1. At
  // least at + 3 words are needed, a condition, an operand and a command; then " del y" after the
  // operand runs when C:\x is missing.
  auto words = SplitBatchWords(rest);
  std::size_t at = 0;
  const bool negate = !words.empty() && Upcase(words[0].text) == u"NOT";
  if (negate) ++at;
  if (words.size() < at + 3) {
    errors_ << "The syntax of the command is incorrect.\n";
    error_level_ = 1;
    return;
  }
  const auto condition = Upcase(words[at].text);
  bool holds = false;
  if (condition == u"EXIST") {
    holds = Exists(words[at + 1].text);
  } else if (condition == u"ERRORLEVEL") {
    try {
      // Holds when the current level is at least the number: a level of 2 satisfies "errorlevel
      // 1".
      holds = error_level_ >= std::stoi(ToUtf8(words[at + 1].text));
    } catch (const std::exception&) {
      holds = false;  // not a number: never reached, as with cmd.exe
    }
  } else {
    errors_ << "The syntax of the command is incorrect.\n";
    error_level_ = 1;
    return;
  }
  // The command is the raw text after the operand, so its quotes reach RunCommand as written;
  // comparing with negate inverts the result for NOT.
  if (holds != negate) RunCommand(rest.substr(words[at + 1].end), script);
}

void BatchInterpreter::Goto(std::u16string_view label, Script& script) {
  std::u16string_view ignored;
  // Only the first word counts, and a leading ':' is optional, so "goto :end" and "goto end" match
  // the same label.
  auto wanted = FirstWord(label, ignored);
  if (!wanted.empty() && wanted.front() == u':') wanted.remove_prefix(1);
  if (EqualsIgnoreCase(wanted, u"EOF")) {
    script.ended = true;
    return;
  }
  // Searched from the top every time, so the first matching label wins and backward jumps work.
  // Execution resumes on the line after the label.
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    const auto line = TrimLeft(script.lines[i]);
    if (line.empty() || line.front() != u':') continue;
    if (EqualsIgnoreCase(FirstWord(line.substr(1), ignored), wanted)) {
      script.next = i + 1;
      return;
    }
  }
  errors_ << "The system cannot find the batch label specified - " << ToUtf8(wanted) << "\n";
  // An unknown label ends the script but leaves the error level unchanged.
  script.ended = true;
}

void BatchInterpreter::Delete(std::u16string_view rest) {
  bool force = false;
  std::vector<std::u16string> paths;
  // Switches may appear anywhere among the paths. Only /F has an effect, resetting attributes
  // before deletion; /Q is accepted and ignored.
  for (const auto& word : SplitBatchWords(rest)) {
    if (IsSwitch(word.text)) {
      force = force || UpcaseUnit(word.text[1]) == u'F';
    } else {
      paths.push_back(word.text);
    }
  }
  if (paths.empty()) {
    errors_ << "The syntax of the command is incorrect.\n";
    error_level_ = 1;
    return;
  }
  for (const auto& path : paths) {
    // A missing file is reported and skipped, and the remaining paths are still tried.
    if (!Exists(path)) {
      errors_ << "Could Not Find " << ToUtf8(path) << "\n";
      continue;
    }
    if (force) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // del reports a file it cannot delete but, like cmd.exe, leaves the error level alone.
    if (!DeleteFileW(path.c_str())) {
      errors_ << ToUtf8(path) << "\n";
      Report(GetLastError());
    }
  }
}

void BatchInterpreter::RemoveDirectory(std::u16string_view rest) {
  std::vector<std::u16string> paths;
  // /S is refused before any directory is removed; other switches are ignored.
  for (const auto& word : SplitBatchWords(rest)) {
    if (IsSwitch(word.text)) {
      if (UpcaseUnit(word.text[1]) == u'S') {
        errors_ << "rmdir /S is not available in this command interpreter.\n";
        error_level_ = 1;
        return;
      }
    } else {
      paths.push_back(word.text);
    }
  }
  if (paths.empty()) {
    errors_ << "The syntax of the command is incorrect.\n";
    error_level_ = 1;
    return;
  }
  for (const auto& path : paths) {
    if (!RemoveDirectoryW(path.c_str())) {
      Report(GetLastError());
      // Each failure sets level 2, but the remaining paths are still tried.
      error_level_ = 2;
    }
  }
}

void BatchInterpreter::Timeout(std::u16string_view rest) {
  long seconds = -2;
  // The last non-switch word wins. "/t 5" gives 5, and "5x" parses only 1 of 2 units, so it
  // becomes -2; with no number at all the value stays -2 and is rejected.
  for (const auto& word : SplitBatchWords(rest)) {
    if (IsSwitch(word.text)) continue;  // /T introduces the number; /NOBREAK changes nothing without a keyboard
    try {
      std::size_t used = 0;
      seconds = std::stol(ToUtf8(word.text), &used);
      if (used != word.text.size()) seconds = -2;
    } catch (const std::exception&) {
      seconds = -2;
    }
  }
  // -1 waits for a key, which a hidden script never gets.
  if (seconds < 0 || seconds > 99999) {
    errors_ << "ERROR: Invalid value for timeout (/T) specified. Valid range is 0 to 99999.\n";
    error_level_ = 1;
    return;
  }
  clock::Sleep(std::chrono::seconds(seconds));
  // Waiting successfully resets the level to 0.
  error_level_ = 0;
}

void BatchInterpreter::Exit(std::u16string_view rest, Script& script) {
  bool batch_only = false;
  // The last numeric word sets the level and a non-number sets 0, so "exit /b 3" ends the script
  // with 3, which RunBatchFile returns.
  for (const auto& word : SplitBatchWords(rest)) {
    if (Upcase(word.text) == u"/B") {
      batch_only = true;
    } else {
      try {
        error_level_ = std::stoi(ToUtf8(word.text));
      } catch (const std::exception&) {
        error_level_ = 0;
      }
    }
  }
  script.ended = true;
  // Without /B the run loop also stops; from RunCommandText the level is returned either way.
  if (!batch_only) exit_requested_ = true;
}

// Only writes the message; callers decide the error level.
void BatchInterpreter::Report(unsigned long error) {
  if (const char* text = ErrorText(error)) {
    errors_ << text << "\n";
  } else {
    errors_ << "Error " << error << "\n";
  }
}

}  // namespace pv::platform
