#pragma once

// The batch language of the cmd.exe stand-in: the subset the installer's scripts use.
// Commands: rem, :label, goto (and goto :eof), if [not] exist <path> <command>,
// if [not] errorlevel <n> <command>, del/erase [/f] [/q] <paths>, rmdir/rd <path>,
// timeout [/t] <seconds> [/nobreak] (on the machine clock), echo, exit [/b] [code].
// Files are reached through the platform's Windows file functions, so files that are
// open or running elsewhere on the machine are refused as on Windows.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pv::platform {

class BatchInterpreter {
 public:
  // Messages of commands go to `out`, errors to `errors`, in UTF-8.
  BatchInterpreter(std::ostream& out, std::ostream& errors) : out_(out), errors_(errors) {}

  // Runs what "cmd.exe /c <text>" runs: the batch file the whole text names, else a
  // batch file named by its first word with the other words as arguments, else the text
  // as one command. Returns the exit code.
  int RunCommandText(std::u16string_view text);

  // Runs a batch file; `arguments` are %1, %2, ... Returns the exit code.
  int RunBatchFile(const std::u16string& windows_path, const std::vector<std::u16string>& arguments);

 private:
  struct Script {
    std::vector<std::u16string> lines;
    std::vector<std::u16string> arguments;  // [0] is the script
    std::size_t next = 0;
    bool ended = false;
  };

  void RunLine(std::u16string_view line, Script& script);
  void RunCommand(std::u16string_view command, Script& script);
  void If(std::u16string_view rest, Script& script);
  void Goto(std::u16string_view label, Script& script);
  void Delete(std::u16string_view rest);
  void RemoveDirectory(std::u16string_view rest);
  void Timeout(std::u16string_view rest);
  void Exit(std::u16string_view rest, Script& script);
  void Report(unsigned long error);

  std::ostream& out_;
  std::ostream& errors_;
  int error_level_ = 0;
  bool exit_requested_ = false;
};

}  // namespace pv::platform
