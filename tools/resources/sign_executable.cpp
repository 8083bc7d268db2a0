// pv_sign_executable: appends a signature to a final executable (replacing one it has).
//
//   pv_sign_executable --cert <certificate.pem> --key <key.pem> --input <file> --output <file>

#include <cstdio>
#include <map>
#include <string>

#include "platform/signature/appended_signature.h"
#include "tools/resources/output_file.h"

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  for (const char* name : {"--cert", "--key", "--input", "--output"}) {
    if (argc % 2 == 0 || options[name].empty()) {
      std::fprintf(stderr, "usage: pv_sign_executable --cert <pem> --key <pem> --input <file> --output <file>\n");
      return 2;
    }
  }
  try {
    const auto input = pv::tools::ReadWholeFile(options["--input"]);
    const auto signed_file = pv::platform::SignExecutable(input, {options["--cert"], options["--key"]});
    pv::tools::WriteOutputFile(options["--output"], signed_file, options["--input"]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pv_sign_executable: %s\n", error.what());
    return 1;
  }
}
