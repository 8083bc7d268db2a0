#pragma once

// The log statement of the installer:
//
//   PV_LOG(Installer, Info, "Created process PID:" << pid << " " << commandLine);
//
// writes "[inst][file:line][function]: " and the parts into the run log. Narrow text is
// copied as it is, wide text converted to UTF-8, numbers written in decimal. Nothing is
// composed when there is no logger or the severity is filtered out, and a statement
// never throws: a failure while composing or writing loses the line.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "Installer/src/installer/logging/log_level.h"

namespace Log {

class Message {
 public:
  explicit Message(std::string& text) : text_(text) {}

  Message& operator<<(std::string_view text) {
    text_ += text;
    return *this;
  }
  Message& operator<<(const char* text) { return *this << std::string_view(text ? text : ""); }
  Message& operator<<(const std::string& text) { return *this << std::string_view(text); }
  Message& operator<<(std::u16string_view text);
  Message& operator<<(const char16_t* text) { return *this << std::u16string_view(text ? text : u""); }
  Message& operator<<(const std::u16string& text) { return *this << std::u16string_view(text); }
  Message& operator<<(char c) {
    text_ += c;
    return *this;
  }
  Message& operator<<(bool value) { return *this << (value ? "1" : "0"); }
  template <std::integral T>
  Message& operator<<(T value) {
    if constexpr (std::signed_integral<T>) {
      AppendSigned(value);
    } else {
      AppendUnsigned(value);
    }
    return *this;
  }
  Message& operator<<(double value);

 private:
  void AppendSigned(long long value);
  void AppendUnsigned(unsigned long long value);

  std::string& text_;
};

namespace Detail {
using Build = void (*)(const void* build, Message& message);
void WriteStatement(Module module, std::int32_t level, const char* file, int line, const char* function, Build build,
                    const void* context) noexcept;
}  // namespace Detail

template <typename Build>
void Statement(Module module, std::int32_t level, const char* file, int line, const char* function,
               const Build& build) noexcept {
  Detail::WriteStatement(
      module, level, file, line, function,
      [](const void* context, Message& message) { (*static_cast<const Build*>(context))(message); }, &build);
}

}  // namespace Log

#define PV_LOG_AT(module, level, parts)                                                        \
  ::Log::Statement(::Log::Module::module, (level), __FILE__, __LINE__, __func__,              \
                   [&](::Log::Message& pvLogMessage) { pvLogMessage << parts; })
#define PV_LOG(module, severity, parts) PV_LOG_AT(module, ::Log::Level::severity, parts)
