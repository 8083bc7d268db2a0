#pragma once

// The link between a process that installs (MsiInstallProductW, MsiConfigureFeatureW) and
// the Windows Installer service doing the work (the msiexec.exe stand-in): the service
// sends each UI message and waits for its answer, and ends with the result. Frames on a
// stream socket:
//   service → caller: u8 frame kind (message or result), u32 message type or result,
//                     u8 text present, u32 length, UTF-8 text
//   caller → service: i32 answer

#include <optional>
#include <string>

#include "platform/include/win_types.h"

namespace pv::platform {

// The environment variable naming the service's end of the link (a file descriptor).
inline constexpr const char* kUiChannelVariable = "PV_MSI_UI_FD";

struct ServiceFrame {
  bool is_result = false;
  UINT value = 0;  // the message type, or the result
  std::optional<std::u16string> text;
};

bool SendMessageFrame(int fd, UINT type, const std::optional<std::u16string>& text);
bool SendResultFrame(int fd, UINT result);
// Reads the service's frames, as many as one read brings at a time.
class ServiceFrameReader {
 public:
  explicit ServiceFrameReader(int fd) : fd_(fd) {}
  // Nullopt at the end of the link or on a damaged frame.
  std::optional<ServiceFrame> Next();

 private:
  bool Fill(std::size_t needed);
  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
};

bool SendAnswer(int fd, int answer);
std::optional<int> ReadAnswer(int fd);

}  // namespace pv::platform
