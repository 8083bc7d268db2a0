// The lazy system imports answered by the platform layer: libraries and functions come
// from its function table, the system folder and the version from the machine profile.
#pragma once

#include "engine/foundation/system_imports.h"

namespace mswin {

class platform_library_provider : public system_library_provider {
public:
  bool system_directory(tool::ustring& out) override;
  module_handle load_library(const tool::ustring& path) override;
  void* get_proc_address(module_handle module, const char* name) override;
  void os_version_facts(int& major, int& minor, int& service_pack, int& build) override;
  // The platform has no shell execution yet, so every open fails (answers 0).
  intptr_t shell_execute_open(const tool::ustring& target) override;
};

// Makes the process-wide platform provider the current one; the host calls it once when
// the engine starts (tests call it too). Answers the installed provider.
system_library_provider* install_platform_library_provider();

}  // namespace mswin
