/*
 * Holds the out-of-line parts of Log::Message and the one place a statement meets the logger.
 * WriteStatement packs the call site into a Parts block that the logger's compose callback reads.
 * The callback writes the "[tag][file:line][function]: " prefix and then runs the statement's own
 * builder on the same text. Any exception from composing or writing is swallowed there.
 */
#include <charconv>
#include <string_view>

#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/logging/logger.h"
#include "platform/machine/text.h"

namespace Log {
namespace {

// The source file's name as a log line shows it: no folders, no extension.
std::string_view SourceName(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const auto dot = path.rfind('.');
  // The dot != 0 check keeps a name whose only dot is its first character, such as ".hidden",
  // whole; "src/log_statement.cpp" becomes "log_statement".
  if (dot != std::string_view::npos && dot != 0) path = path.substr(0, dot);
  return path;
}

}  // namespace

Message& Message::operator<<(std::u16string_view text) {
  text_ += pv::platform::ToUtf8(text);
  return *this;
}

Message& Message::operator<<(double value) {
  char buffer[32];
  // to_chars writes no terminator, so only the characters up to result.ptr are appended; 32
  // characters hold the shortest form of any double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_.append(buffer, result.ptr);
  return *this;
}

void Message::AppendSigned(long long value) { text_ += std::to_string(value); }
void Message::AppendUnsigned(unsigned long long value) { text_ += std::to_string(value); }

namespace Detail {

void WriteStatement(Module module, std::int32_t level, const char* file, int line, const char* function, Build build,
                    const void* context) noexcept {
  try {
    // A copy of the holder's pointer keeps the logger alive for this whole statement even if the
    // holder is reset meanwhile.
    const auto logger = Logger::Get();
    if (!logger) return;
    struct Parts {
      Module module;
      const char* file;
      int line;
      const char* function;
      Build build;
      const void* context;
    } const parts{module, file, line, function, build, context};
    logger->Write(
        level,
        [](const void* data, std::string& text) {
          const auto& p = *static_cast<const Parts*>(data);
          Message message(text);
          message << '[' << ModuleTag(p.module) << "][" << SourceName(p.file ? p.file : "") << ':' << p.line
                  << "][" << (p.function ? p.function : "") << "]: ";
          p.build(p.context, message);
        },
        &parts);
  } catch (...) {
    // A log statement never throws; the line is lost.
  }
}

}  // namespace Detail
}  // namespace Log
