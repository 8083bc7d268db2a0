#include "Installer/src/installer/settings/FileBuilderInputs.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/JsonNesting.h"
#include "Installer/src/installer/settings/JsonSettingsManagerImpl.h"
#include "Installer/src/installer/settings/PathText.h"
#include "Installer/src/installer/settings/WindowsFilePath.h"
#include "Installer/src/installer/startup/command_line.h"

namespace ZundInstaller {

namespace {

constexpr std::u16string_view ErrorLogSwitch = u"/js-err-log";

void SetCode(int* code, int value) {
  if (code) *code = value;
}

// The file named by "/js-err-log" (double quotes removed), created or emptied; one line
// per entry with CR LF, as a text-mode file on Windows has them. Failures are ignored:
// the log only explains a refusal.
void WriteErrorLog(const std::u16string& switchValue, const std::vector<std::string>& lines) {
  std::u16string path;
  for (char16_t c : switchValue) {
    if (c != u'"') path += c;
  }
  std::ofstream file(StreamPath(path), std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) file << line << "\r\n";
}

std::string ReadWholeFile(const std::u16string& path) {
  std::ifstream file(StreamPath(path), std::ios::binary);
  if (!file.is_open()) throw std::runtime_error("cannot open " + PathToUtf8(path));
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw std::runtime_error("cannot read " + PathToUtf8(path));
  return text;
}

// Verifies and validates the document; returns the result code and writes the findings
// to the error log when one is asked for.
int CheckAppConfig(const std::string& text, const std::u16string& errorLog, bool wantsCode) {
  nlohmann::json document;
  std::istringstream(text) >> document;  // what follows the value is ignored
  CheckJsonNesting(document);
  const std::string immutableKey = Base64Decode(Keys::SettingsImmutableKey);
  const std::string documentKey = Base64Decode(Keys::SettingsDocumentKey);
  JsonSettingsManagerImpl store;
  if (!store.VerifyAll(document, immutableKey, documentKey)) {
    if (wantsCode && !errorLog.empty()) WriteErrorLog(errorLog, {"Error: bad signature of the json file."});
    return AppConfigBadSignature;
  }
  const bool valid = store.ValidateInstallerSettings(document);
  if (!errorLog.empty()) {
    std::vector<std::string> findings;
    for (const auto& line : store.m_errors) {
      if (line.find("Warning. Unknown ") == std::string::npos) findings.push_back(line);
    }
    WriteErrorLog(errorLog, findings);
  }
  return valid ? AppConfigAccepted : AppConfigInvalid;
}

}  // namespace

void GetAppConfigContent(const std::u16string& path, std::string& text, int* code, const CommandLine& commandLine) {
  text.clear();
  std::string content;
  try {
    content = ReadWholeFile(path);
  } catch (const std::exception& error) {
    PV_LOG(Installer, Error, error.what());
    SetCode(code, AppConfigUnreadable);
    return;
  }
  try {
    const int result = CheckAppConfig(content, commandLine.GetSwitchValue(ErrorLogSwitch), code != nullptr);
    SetCode(code, result);
    if (result == AppConfigAccepted) text = std::move(content);
  } catch (const std::exception& error) {
    PV_LOG(Installer, Error, error.what());
    SetCode(code, AppConfigInvalid);
  }
}

void GetAppConfigContent(const std::u16string& path, std::string& text, int* code) {
  GetAppConfigContent(path, text, code, CommandLine::Instance());
}

std::u16string GetDownloadParamsText(const std::vector<std::u16string>& arguments, const CommandLine& commandLine) {
  if (arguments.size() < 7) return {};
  std::u16string rest = commandLine.Raw();
  for (const std::u16string* argument : {&arguments[5], &arguments[6]}) {
    const auto found = rest.find(*argument);
    if (found == std::u16string::npos) return {};
    rest.erase(0, found + argument->size());
  }
  if (!rest.empty() && rest.front() == u'"') rest.front() = u' ';

  const std::u16string errorLog = commandLine.GetSwitchValue(ErrorLogSwitch);
  if (!errorLog.empty()) {
    const auto at = rest.find(ErrorLogSwitch);
    if (at != std::u16string::npos) {
      const std::size_t begin = at == 0 ? 0 : at - 1;
      const std::size_t end = at + ErrorLogSwitch.size() + 1 + errorLog.size();
      rest.erase(begin, end - begin);
    }
  }
  return rest;
}

std::u16string GetDownloadParamsText(const std::vector<std::u16string>& arguments) {
  return GetDownloadParamsText(arguments, CommandLine::Instance());
}

std::string ParseDownloadParams(const std::u16string& text) {
  // The pairs are matched on the UTF-8 form: every non-ASCII character is a non-blank
  // there as in the wide text.
  static const std::regex pair("\"\\S+=\\S+\"", std::regex::icase);
  static const std::regex name("[a-z0-9_-]+", std::regex::icase);
  const std::string utf8 = PathToUtf8(text);
  nlohmann::json result = nlohmann::json::object();
  for (auto match = std::sregex_iterator(utf8.begin(), utf8.end(), pair); match != std::sregex_iterator(); ++match) {
    const std::string whole = match->str();
    std::smatch found;
    if (!std::regex_search(whole, found, name)) continue;
    const std::string key = found.str();
    // The value is taken as if the name began right after the opening quote.
    result[key] = whole.substr(key.size() + 2, whole.size() - key.size() - 3);
  }
  return result.dump(2);
}

}  // namespace ZundInstaller
