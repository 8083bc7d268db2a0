/*
 * Loads system libraries by name through a provider that the platform layer installs, and
 * remembers each library handle in a process-wide table, failed loads included.
 * func_proxy_base::resolve asks that table for its library and then asks the provider for the
 * function, once per proxy. The provider pointer is read again on every call, so a new provider
 * applies to later look-ups but not to libraries already in the table until reset_loaded_libraries
 * clears it. The tool half gives monotonic microsecond and nanosecond clocks.
 */
#include "engine/foundation/system_imports.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "engine/foundation/hash_table.h"
#include "engine/foundation/name_lock.h"

namespace mswin {
namespace {

// Atomic so that a pointer set on one thread reads whole on another. While it is null, every
// library load fails with directory_known false.
std::atomic<system_library_provider*> provider{nullptr};

// Heap-allocated and never deleted, so the table is still there while static destructors run. 32
// is the initial size passed to hash_table.
tool::hash_table<tool::ustring, module_handle>& library_table() {
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  static auto* table = new tool::hash_table<tool::ustring, module_handle>(32);
  return *table;
}

}  // namespace

void set_system_library_provider(system_library_provider* p) { provider.store(p); }
system_library_provider* current_system_library_provider() { return provider.load(); }

// A cached entry is returned as it is, even a null one from an earlier failed load, and
// directory_known stays true. Without a provider or a system folder nothing is cached and
// directory_known is false.
module_handle load_system_library(const char16_t* library_name, bool& directory_known) {
  directory_known = true;
  auto& table = library_table();
  tool::ustring name(library_name);
  module_handle module = nullptr;
  if (table.get(name, module)) return module;
  system_library_provider* p = provider.load();
  tool::ustring path;
  if (!p || !p->system_directory(path)) {
    directory_known = false;
    return nullptr;
  }
  // Only the system folder, never the usual search path.
  path.append(u'\\');
  // With a system folder of "C:\Windows\System32" and the name "kernel32.dll", the path becomes
  // "C:\Windows\System32\kernel32.dll".
  path.append(name.to_slice());
  module = p->load_library(path);
  *table.get_or_add(name) = module;  // a failed load is remembered too
  return module;
}

void reset_loaded_libraries() { library_table().clear(); }
int loaded_library_count() { return library_table().size(); }

bool func_proxy_base::resolve() {
  if (resolved_) return function_ != nullptr;
  // Set before loading, so a failure is never retried, even when the folder was unknown: later
  // calls answer false.
  resolved_ = true;
  bool directory_known = true;
  module_ = load_system_library(library_, directory_known);
  if (!directory_known) return false;
  if (module_) {
    system_library_provider* p = provider.load();
    function_ = p ? p->get_proc_address(module_, function_name_) : nullptr;
    // Clearing the module means module() is non-null only when the function was found.
    if (!function_) module_ = nullptr;
  }
  return function_ != nullptr;
}

int os_version_code(int major, int minor, int sp, int build) {
  // Compares (major, minor, service pack) in that order. For example, 6.1 with service pack 1
  // gives 0x131, 6.1 with none gives 0x130, and 5.0 gives 0x112.
  auto at_least = [&](int ma, int mi, int s) {
    if (major != ma) return major > ma;
    if (minor != mi) return minor > mi;
    return sp >= s;
  };
  if (!at_least(10, 0, 0)) {
    if (at_least(6, 3, 0)) return 0x141;
    if (at_least(6, 2, 0)) return 0x140;
    if (at_least(6, 1, 1)) return 0x131;
    if (at_least(6, 1, 0)) return 0x130;
    if (at_least(6, 0, 0)) return 0x120;
    return at_least(5, 1, 0) ? 0x113 : 0x112;
  }
  // Any major version of 10 or above is split only by build: 17763 gives 0x151.
  if (build >= 18362) return 0x152;
  if (build >= 17134) return 0x151;
  return 0x150;
}

int os_version() {
  system_library_provider* p = provider.load();
  // Without a provider the answer is the lowest code.
  if (!p) return 0x112;
  int major = 0, minor = 0, sp = 0, build = 0;
  p->os_version_facts(major, minor, sp, build);
  return os_version_code(major, minor, sp, build);
}

bool shell_open(const tool::ustring& target) {
  system_library_provider* p = provider.load();
  // The shell's return value above 32 means success.
  return p && p->shell_execute_open(target) > 32;
}

}  // namespace mswin

namespace tool {

int64_t monotonic_microseconds() {
  using namespace std::chrono;
  // The epoch of steady_clock is unspecified, so only differences between two readings have
  // meaning.
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void stopwatch::start(bool start_now) {
  // start_now false leaves start_count_ at 0, so seconds() then counts from the clock's epoch.
  frequency_ = 1000000000;  // the counter below ticks in nanoseconds
  stopped_ = false;
  start_count_ = 0;
  last_count_ = 0;
  if (start_now)
    start_count_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
}

double stopwatch::seconds() const {
  // frequency_ stays 0 until start() runs, so an unstarted stopwatch reads 0.
  if (!frequency_) return 0;
  int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return double(now - start_count_) / double(frequency_);
}

}  // namespace tool
