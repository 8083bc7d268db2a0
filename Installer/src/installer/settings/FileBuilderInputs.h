#pragma once

#include <string>
#include <vector>

namespace ZundInstaller {

class CommandLine;

// Result codes of GetAppConfigContent, which the copy builder turns into its exit code.
enum AppConfigCode : int {
  AppConfigAccepted = 0,
  AppConfigInvalid = 4,
  AppConfigBadSignature = 9,
  AppConfigUnreadable = 11,
};

// Reads the configuration file for a new installer copy, verifies both signatures and
// validates it against the embedded validator. Returns its text byte for byte in `text`
// (empty when refused) and sets `*code` when given. With "/js-err-log=<file>" on the
// command line the findings (warnings about unknown members left out) are written to
// that file. Nothing is raised.
void GetAppConfigContent(const std::u16string& path, std::string& text, int* code, const CommandLine& commandLine);
void GetAppConfigContent(const std::u16string& path, std::string& text, int* code);

// The raw text that follows the seventh argument of the process command line (the
// program counts as the first): the download parameters of "-build". Empty when there is
// none. `arguments` are the split arguments of `commandLine`'s raw text.
std::u16string GetDownloadParamsText(const std::vector<std::u16string>& arguments, const CommandLine& commandLine);
std::u16string GetDownloadParamsText(const std::vector<std::u16string>& arguments);

// The "name=value" pairs written in double quotes, as a JSON object of strings indented
// by two blanks; "{}" when there are none.
std::string ParseDownloadParams(const std::u16string& text);

}  // namespace ZundInstaller
