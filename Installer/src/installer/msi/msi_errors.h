#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The exceptions through which the installer reports Windows Installer failures and its
// own installation failures: a numeric code and a UTF-16 message; what() gives the
// message in UTF-8.
namespace MSIInstaller {

// The installer's own codes, raised as MsiCustomError.
namespace CustomErrorCode {
inline constexpr std::int32_t SignatureInvalid = 16201;
inline constexpr std::int32_t AlreadyInstalled = 16202;
inline constexpr std::int32_t NoSpace = 16203;
inline constexpr std::int32_t VersionMismatch = 16204;
inline constexpr std::int32_t MainNotInstalled = 16205;
inline constexpr std::int32_t Warning = 16206;
inline constexpr std::int32_t FatalExitMessage = 16207;   // a Windows Installer fatal-exit message
inline constexpr std::int32_t ErrorMessage = 16208;       // an error message that asks for no answer
inline constexpr std::int32_t MalformedProgress = 16210;  // a progress record with a malformed number
}  // namespace CustomErrorCode

class MsiBaseException : public std::runtime_error {
 public:
  // A code of 0 is taken from the message (MsiErrorCodeFromText).
  MsiBaseException(std::int32_t code, const std::u16string& message);

  std::int32_t code;
  std::u16string message;
};

class MsiError : public MsiBaseException {
 public:
  MsiError(std::int32_t code, const std::u16string& message) : MsiBaseException(code, message) {}
};

// A process (msiexec) ended with `exitCode`; the message is the system's text for it.
class MsiExecError : public MsiError {
 public:
  explicit MsiExecError(std::int32_t exitCode);
};

class MsiCustomError : public MsiError {
 public:
  MsiCustomError(std::int32_t code, const std::u16string& message) : MsiError(code, message) {}
};

class MsiCustomError_SignatureInvalid : public MsiCustomError {
 public:
  // `ofInstaller`: the setup program itself, else a module package.
  explicit MsiCustomError_SignatureInvalid(bool ofInstaller);
};

class MsiCustomError_AlreadyInstalled : public MsiCustomError {
 public:
  MsiCustomError_AlreadyInstalled();
};

class MsiCustomError_NoSpace : public MsiCustomError {
 public:
  explicit MsiCustomError_NoSpace(const std::u16string& message) : MsiCustomError(CustomErrorCode::NoSpace, message) {}
};

class MsiCustomError_VersionMismatch : public MsiCustomError {
 public:
  MsiCustomError_VersionMismatch();
};

class MsiCustomError_MainNotInstalled : public MsiCustomError {
 public:
  MsiCustomError_MainNotInstalled();
};

class MsiCustomError_Warning : public MsiCustomError {
 public:
  explicit MsiCustomError_Warning(const std::u16string& message) : MsiCustomError(CustomErrorCode::Warning, message) {}
};

}  // namespace MSIInstaller
