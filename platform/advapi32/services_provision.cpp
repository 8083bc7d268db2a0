/*
 * Seeds a machine root's service table and edits entries in it; each change goes through
 * services::Transact, so the table is read, edited and written under its lock.
 */
#include "platform/advapi32/services_provision.h"

#include <fstream>

#include "platform/include/advapi32.h"

namespace pv::platform {

void ProvisionServices(const std::filesystem::path& root, const MachineProfile&) {
  std::filesystem::create_directories(root);
  const auto file = services::TableFile(root);
  if (!std::filesystem::exists(file)) std::ofstream(file) << "{\"services\": []}\n";
  services::Transact(root, [](std::vector<services::Service>& table) {
    if (services::Find(table, "msiserver") != nullptr) return false;
    services::Service installer;
    installer.name = "msiserver";
    installer.display_name = "Windows Installer";
    table.push_back(installer);
    return true;
  });
}

void AddService(const std::filesystem::path& root, const services::Service& service) {
  services::Transact(root, [&](std::vector<services::Service>& table) {
    services::Service added = service;
    // Stamping a pending state with the current time makes StatusAt count elapsed time from this
    // call. A default pending_since_ms of 0 would make a service that does not hang settle on the
    // next read.
    if (added.state == SERVICE_START_PENDING || added.state == SERVICE_STOP_PENDING) {
      added.pending_since_ms = services::NowMs();
    }
    if (auto* existing = services::Find(table, service.name)) {
      *existing = added;
    } else {
      table.push_back(added);
    }
    return true;
  });
}

}  // namespace pv::platform
