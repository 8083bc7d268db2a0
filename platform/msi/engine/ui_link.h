#pragma once

// The service's side of the UI: each message goes to the installing process over the UI
// channel (when there is one) and waits for the answer, and into the log (when the mode
// asks for its kind). A cancel answer is remembered until the operation looks at it.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/include/msi.h"

namespace pv::platform::msi_engine {

struct LogSettings {
  std::filesystem::path file;  // empty: no log
  DWORD mode = 0;              // INSTALLLOGMODE_* bits
  bool append = false;
  bool flush_each_line = false;
};

// msiexec's /l letters (m e w u i o a r p c v x, * for all but v and x, + append, !
// flush); nullopt for another letter.
std::optional<LogSettings> ParseLogLetters(std::u16string_view letters);

class UiLink {
 public:
  // `channel`: the UI channel's descriptor, or -1 for a run without a caller.
  UiLink(int channel, const LogSettings& log);
  ~UiLink();
  UiLink(const UiLink&) = delete;
  UiLink& operator=(const UiLink&) = delete;

  // Sends a message and waits for the caller's answer (0 without a caller). An IDCANCEL
  // answer, or a caller that went away, marks the operation cancelled unless cancels are
  // ignored.
  int Send(UINT type, const std::optional<std::u16string>& text);
  // Sends a message whose answer only matters as a cancel: the service works on while
  // the caller handles it and takes the answer before its next message. So a caller that
  // blocks still stops the service at its next message, and its handling time overlaps
  // the work instead of adding to it.
  void Post(UINT type, const std::optional<std::u16string>& text);
  bool cancelled() const { return cancelled_; }
  // From now on (a rollback) nothing can be cancelled.
  void IgnoreCancel() {
    ignore_cancel_ = true;
    cancelled_ = false;
  }

  // A line for the verbose log only.
  void Verbose(const std::u16string& text);
  // The property dump of a "p" log.
  void PropertyDump(const std::u16string& name, const std::u16string& value);
  void SendResult(UINT result);

 private:
  void LogLine(const std::u16string& text);
  int AwaitAnswer();
  void LinkLost();
  int channel_;
  bool awaiting_ = false;
  LogSettings log_;
  std::FILE* log_file_ = nullptr;
  bool cancelled_ = false;
  bool ignore_cancel_ = false;
};

// "HH:MM:SS" of the local time, as action-start messages show it.
std::u16string ClockText();

}  // namespace pv::platform::msi_engine
