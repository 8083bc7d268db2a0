// pv-machine FOLDER: makes FOLDER a provisioned emulated Windows machine (the default
// profile), ready to be named by PV_MACHINE_ROOT.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "platform/provision/provision_machine.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const auto root = std::filesystem::absolute(argv[1]);
    pv::platform::ProvisionMachineRoot(root);
    std::printf("%s\n", root.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pv-machine: %s\n", e.what());
    return 1;
  }
}
