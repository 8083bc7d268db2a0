/*
 * Links the service to the installing process and to the log file. Each message is first logged
 * when the log mode has its kind, then sent as one frame over the UI channel. The answer to a
 * frame is read before the next frame goes out, so at most one answer is outstanding (awaiting_).
 * A failed send or read closes the channel, leaves the run log-only, and marks it cancelled unless
 * cancels are ignored.
 */
#include "platform/msi/engine/ui_link.h"

#include <unistd.h>

#include <chrono>
#include <ctime>

#include "platform/machine/text.h"
#include "platform/msi/ui_channel.h"

namespace pv::platform::msi_engine {
namespace {

// The answer value taken as a cancel, and also the value returned when the link is lost.
constexpr int kIdCancel = 2;

std::string TimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  std::strftime(buffer, sizeof(buffer), format, &local);
  return buffer;
}

// The kinds a log shows of each message; progress, initialize and terminate never appear.
bool Logged(UINT type, DWORD mode) {
  // The message type's top byte selects a bit of the log mode: a type whose kind is 5 is logged
  // when bit 1 << 5 is set. Kinds above 14 are never logged.
  const UINT kind = type >> 24;
  if (kind == (INSTALLMESSAGE_PROGRESS >> 24) || kind == (INSTALLMESSAGE_INITIALIZE >> 24) ||
      kind == (INSTALLMESSAGE_TERMINATE >> 24) || kind > 14) {
    return false;
  }
  return (mode & (1u << kind)) != 0;
}

}  // namespace

std::optional<LogSettings> ParseLogLetters(std::u16string_view letters) {
  LogSettings settings;
  for (const char16_t letter : letters) {
    switch (letter) {
      case u'm': settings.mode |= INSTALLLOGMODE_FATALEXIT; break;
      case u'e': settings.mode |= INSTALLLOGMODE_ERROR; break;
      case u'w': settings.mode |= INSTALLLOGMODE_WARNING; break;
      case u'u': settings.mode |= INSTALLLOGMODE_USER; break;
      case u'i': settings.mode |= INSTALLLOGMODE_INFO; break;
      case u'o': settings.mode |= INSTALLLOGMODE_OUTOFDISKSPACE; break;
      case u'a': settings.mode |= INSTALLLOGMODE_ACTIONSTART; break;
      case u'r': settings.mode |= INSTALLLOGMODE_ACTIONDATA; break;
      case u'p': settings.mode |= INSTALLLOGMODE_PROPERTYDUMP; break;
      case u'c': settings.mode |= INSTALLLOGMODE_COMMONDATA; break;
      case u'v': settings.mode |= INSTALLLOGMODE_VERBOSE; break;
      case u'x': settings.mode |= INSTALLLOGMODE_EXTRADEBUG; break;
      case u'*': settings.mode |= 0xF9F; break;
      case u'+': settings.append = true; break;
      case u'!': settings.flush_each_line = true; break;
      // Any other letter rejects the whole string.
      default: return std::nullopt;
    }
  }
  return settings;
}

std::u16string ClockText() { return ToUtf16(TimeText("%H:%M:%S")); }

UiLink::UiLink(int channel, const LogSettings& log) : channel_(channel), log_(log) {
  // A log opens only with both a file and a non-zero mode. The "e" mode letter asks glibc for
  // close-on-exec. If the open fails, log_file_ stays null and nothing is logged.
  if (!log_.file.empty() && log_.mode != 0) {
    log_file_ = std::fopen(log_.file.c_str(), log_.append ? "ae" : "we");
    if (log_file_) LogLine(u"=== Logging started: " + ToUtf16(TimeText("%m/%d/%Y  %H:%M:%S")) + u" ===");
  }
}

UiLink::~UiLink() {
  if (log_file_) {
    LogLine(u"=== Logging stopped: " + ToUtf16(TimeText("%m/%d/%Y  %H:%M:%S")) + u" ===");
    std::fclose(log_file_);
  }
}

void UiLink::LogLine(const std::u16string& text) {
  if (!log_file_) return;
  const std::string line = ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), log_file_);
  if (log_.flush_each_line) std::fflush(log_file_);
}

void UiLink::LinkLost() {
  // The installing process is gone: nobody wants the install any more.
  close(channel_);
  channel_ = -1;
  awaiting_ = false;
  // Closing the descriptor and setting channel_ to -1 makes every later message log-only.
  if (!ignore_cancel_) cancelled_ = true;
}

int UiLink::AwaitAnswer() {
  // With no answer outstanding, nothing is read and 0 is returned.
  if (!awaiting_) return 0;
  awaiting_ = false;
  const auto answer = ReadAnswer(channel_);
  if (!answer) {
    // A failed read counts as the caller leaving, so the answer is a cancel.
    LinkLost();
    return kIdCancel;
  }
  if (*answer == kIdCancel && !ignore_cancel_) cancelled_ = true;
  return *answer;
}

void UiLink::Post(UINT type, const std::optional<std::u16string>& text) {
  // The log line is written whether or not there is a caller.
  if (text && Logged(type, log_.mode)) LogLine(*text);
  if (channel_ < 0) return;
  // Reads the answer to the previous message first, so a cancel sent for it is seen before this
  // one goes out. The channel is checked again because that read may have dropped it.
  AwaitAnswer();
  if (channel_ < 0) return;
  if (!SendMessageFrame(channel_, type, text)) {
    LinkLost();
    return;
  }
  awaiting_ = true;
}

int UiLink::Send(UINT type, const std::optional<std::u16string>& text) {
  Post(type, text);
  // Without a channel, a cancelled run answers with a cancel and any other run with 0; otherwise
  // the answer to this message is awaited.
  return channel_ < 0 ? (cancelled_ ? kIdCancel : 0) : AwaitAnswer();
}

void UiLink::Verbose(const std::u16string& text) {
  if (log_.mode & INSTALLLOGMODE_VERBOSE) {
    const auto now = std::chrono::system_clock::now();
    // The milliseconds of the current second, printed as ":%03d" after the seconds.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char stamp[8];
    std::snprintf(stamp, sizeof(stamp), ":%03d", static_cast<int>(millis));
    LogLine(u"MSI (s) (" + ToUtf16(std::to_string(getpid())) + u") [" + ToUtf16(TimeText("%H:%M:%S") + stamp) + u"]: " +
            text);
  }
}

void UiLink::PropertyDump(const std::u16string& name, const std::u16string& value) {
  if (log_.mode & INSTALLLOGMODE_PROPERTYDUMP) LogLine(u"Property(S): " + name + u" = " + value);
}

void UiLink::SendResult(UINT result) {
  Verbose(u"Windows Installer operation ended with " + ToUtf16(std::to_string(result)) + u".");
  // The outstanding answer is read before the result frame, so the result is the last frame sent.
  AwaitAnswer();
  if (channel_ >= 0) SendResultFrame(channel_, result);
}

}  // namespace pv::platform::msi_engine
