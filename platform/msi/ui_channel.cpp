/*
 * Implements both ends of the installer UI link. The service side builds each message or final
 * result as one frame and writes it whole. The caller side rebuilds frames from a buffered socket
 * and answers each message with a bare four-byte integer. A frame is a kind byte, a 32-bit value,
 * a text-present byte, a 32-bit length and that many UTF-8 bytes. Put32 copies each value's memory
 * as it is, so numbers travel in host byte order and both ends must share it.
 */
#include "platform/msi/ui_channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/machine/text.h"

namespace pv::platform {
namespace {

constexpr char kMessageFrame = 'M';
constexpr char kResultFrame = 'R';

// Loops because send may take only part of the data. An interrupted call is retried, and zero or
// an error means the peer is gone.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL: a vanished peer is an error to handle, not a SIGPIPE.
    const ssize_t sent = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

// Reads exactly size bytes and nothing beyond them, unlike ServiceFrameReader. It fails if the
// stream ends before all of them arrive.
bool ReadAll(int fd, void* buffer, std::size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, bytes + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// Appends the four bytes of value in the machine's own order; Next reads them back with memcpy the
// same way.
void Put32(std::string& out, std::uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

}  // namespace

// The separate text-present byte keeps an absent text apart from an empty one. Both send length 0,
// but only nullopt sends flag 0.
bool SendMessageFrame(int fd, UINT type, const std::optional<std::u16string>& text) {
  std::string frame(1, kMessageFrame);
  Put32(frame, type);
  frame.push_back(text ? 1 : 0);
  const std::string utf8 = text ? ToUtf8(*text) : std::string();
  Put32(frame, static_cast<std::uint32_t>(utf8.size()));
  frame += utf8;
  return WriteAll(fd, frame);
}

// A result keeps the ten-byte header shape with no text and length 0, so the reader parses both
// kinds alike.
bool SendResultFrame(int fd, UINT result) {
  std::string frame(1, kResultFrame);
  Put32(frame, result);
  frame.push_back(0);
  Put32(frame, 0);
  return WriteAll(fd, frame);
}

// Reads until at least needed unread bytes lie past start_. Consumed bytes are dropped from the
// front only when another read is required, so frames already buffered cost no copying. It returns
// false on end of stream or error.
bool ServiceFrameReader::Fill(std::size_t needed) {
  while (buffer_.size() - start_ < needed) {
    if (start_ > 0) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    char chunk[65536];
    const ssize_t got = read(fd_, chunk, sizeof(chunk));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

std::optional<ServiceFrame> ServiceFrameReader::Next() {
  constexpr std::size_t kHeader = 10;  // kind, value, text present, length
  if (!Fill(kHeader)) return std::nullopt;
  const char* header = buffer_.data() + start_;
  const char kind = header[0];
  std::uint32_t value = 0, length = 0;
  std::memcpy(&value, header + 1, 4);
  const char has_text = header[5];
  std::memcpy(&length, header + 6, 4);
  // An unknown kind byte or a length above 64 << 20 = 67108864 bytes ends the link, so a damaged
  // header cannot make the reader buffer without bound.
  if ((kind != kMessageFrame && kind != kResultFrame) || length > (64u << 20)) return std::nullopt;
  // This Fill may reallocate buffer_. That is why the header fields were copied out before it, and
  // why the text is addressed from buffer_.data() afresh.
  if (!Fill(kHeader + length)) return std::nullopt;
  ServiceFrame frame;
  frame.is_result = kind == kResultFrame;
  frame.value = value;
  // With flag zero the text stays nullopt even when length is not zero, though those bytes are
  // still skipped below.
  if (has_text) frame.text = ToUtf16(std::string_view(buffer_.data() + start_ + kHeader, length));
  // Start moves past the frame only once it is fully decoded, so a failed Fill leaves the partial
  // frame buffered.
  start_ += kHeader + length;
  return frame;
}

// The answer has no kind byte or length, just four bytes in host order; ReadAnswer reads them back
// as a signed value.
bool SendAnswer(int fd, int answer) {
  std::string frame;
  Put32(frame, static_cast<std::uint32_t>(answer));
  return WriteAll(fd, frame);
}

std::optional<int> ReadAnswer(int fd) {
  std::int32_t answer = 0;
  if (!ReadAll(fd, &answer, 4)) return std::nullopt;
  return answer;
}

}  // namespace pv::platform
