// Lazily resolved system functions. Each imported function is a func_proxy that loads
// its library from the system folder and looks the function up once; callers take their
// fallback when it is missing. The platform layer answers the look-ups through
// system_library_provider; without a provider every function is missing.
#pragma once

#include <cstdint>

#include "engine/foundation/string.h"

namespace mswin {

using module_handle = void*;

// What the platform's library table answers (LoadLibraryExW, GetProcAddress, the
// system folder, version facts and the shell).
class system_library_provider {
public:
  virtual ~system_library_provider() = default;
  // The system folder in Windows form, false when it cannot be obtained.
  virtual bool system_directory(tool::ustring& out) = 0;
  // Null when the library does not exist there.
  virtual module_handle load_library(const tool::ustring& path) = 0;
  // Null when the library does not export the name.
  virtual void* get_proc_address(module_handle module, const char* name) = 0;
  // Major, minor, service-pack major version and build number of the running system.
  virtual void os_version_facts(int& major, int& minor, int& service_pack, int& build) = 0;
  // Opens a document or URL with the shell; answers the instance value (> 32 is success).
  virtual intptr_t shell_execute_open(const tool::ustring& target) = 0;
};

// Installed by the platform layer at start-up (and by tests); null means none.
void set_system_library_provider(system_library_provider* provider);
system_library_provider* current_system_library_provider();

// Each library is loaded at most once per process; a failed load is remembered.
module_handle load_system_library(const char16_t* library_name, bool& directory_known);
// Forgets the loaded libraries (tests switch providers between cases).
void reset_loaded_libraries();
int loaded_library_count();

class func_proxy_base {
public:
  func_proxy_base(const char16_t* library, const char* function) : library_(library), function_name_(function) {}
  virtual ~func_proxy_base() {
    function_ = nullptr;
    module_ = nullptr;
  }
  // Tries once per process; later calls answer the first result.
  bool resolve();
  bool resolved() const { return resolved_; }
  module_handle module() const { return module_; }
  void* raw_function() const { return function_; }
  // Back to unresolved (tests only).
  void forget() { resolved_ = false; function_ = nullptr; module_ = nullptr; }

private:
  const char16_t* library_;
  const char* function_name_;
  void* function_ = nullptr;
  module_handle module_ = nullptr;
  bool resolved_ = false;
};

template <typename F>
class func_proxy : public func_proxy_base {
public:
  using func_proxy_base::func_proxy_base;
  F function() { return resolve() ? reinterpret_cast<F>(raw_function()) : nullptr; }
};

// Version codes of the running system: 0x112 older than 5.1 ... 0x152 10.0 build 18362+.
int os_version();
int os_version_code(int major, int minor, int service_pack, int build);

// Opens a document or URL with the shell's "open" verb.
bool shell_open(const tool::ustring& target);

}  // namespace mswin

namespace tool {

// High-resolution stopwatch.
class stopwatch {
public:
  void start(bool start_now = true);
  // Elapsed time since the start, in seconds.
  double seconds() const;
  int64_t frequency() const { return frequency_; }

private:
  bool stopped_ = false;
  int64_t frequency_ = 0;
  int64_t start_count_ = 0;
  int64_t last_count_ = 0;
};

// A monotonic clock in microseconds.
int64_t monotonic_microseconds();

}  // namespace tool
