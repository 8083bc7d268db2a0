#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ZundInstaller {

// The process's command line as the installer reads it. A switch is a run of non-blank
// characters that starts at "/" or "-"; "/name=value" carries a value. Names and values
// are kept lower-cased (ASCII letters only), names with their leading "/" or "-";
// quote characters are not interpreted and stay part of their token.
class CommandLine {
 public:
  // Where the process's command line comes from: the text the process was started
  // with, and the full path of the running executable (used to cut the program path
  // off the arguments).
  struct ProcessText {
    std::u16string raw;
    std::u16string modulePath;
  };
  using Source = std::function<ProcessText()>;

  // Parses `raw` at once; `modulePath` is the executable's full path ("" when unknown).
  explicit CommandLine(std::u16string raw, std::u16string modulePath = {});

  // The one command line of the process, built on first use from the source installed
  // with SetSource. Throws std::logic_error when no source was installed before.
  static const CommandLine& Instance();
  // Installs the source Instance reads; only the first Instance call uses it.
  static void SetSource(Source source);

  // `name` with its prefix, in any case ("/quiet", "-Embedding", "/installerMode").
  bool HasSwitch(std::u16string_view name) const;
  // The lower-cased value; "" for an absent switch and for a switch without value.
  std::u16string GetSwitchValue(std::u16string_view name) const;
  // 1 for "yes"/"1", 0 for "no"/"0", 2 for a switch without value, -1 for an absent
  // switch or any other value.
  int GetSwitchFlag(std::u16string_view name) const;
  // The raw command line after the program path, in its original case, trimmed.
  std::u16string GetArguments() const;

  const std::map<std::u16string, std::u16string>& Switches() const { return switches_; }
  const std::u16string& Raw() const { return raw_; }

 private:
  void Parse();

  std::map<std::u16string, std::u16string> switches_;
  std::u16string raw_;
  std::u16string modulePath_;
};

}  // namespace ZundInstaller
