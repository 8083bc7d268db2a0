// cmd.exe of the emulated machine: runs "cmd.exe /c <batch file or command>".

#include <iostream>
#include <string>
#include <vector>

#include "platform/machine/text.h"
#include "platform/programs/cmd/batch_interpreter.h"
#include "platform/programs/cmd/command_line.h"

// Converts the arguments after the program name to UTF-16 and runs their command text; the
// interpreter's error level becomes the process exit code.
int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(pv::platform::ToUtf16(argv[i]));
  const auto text = pv::platform::CommandText(arguments);
  if (!text) {
    std::cerr << "This cmd.exe runs commands only: cmd.exe /c <batch file or command>\n";
    return 1;
  }
  // Any std::exception from interpreting is printed with a "cmd.exe:" prefix and gives exit code
  // 1.
  try {
    pv::platform::BatchInterpreter interpreter(std::cout, std::cerr);
    return interpreter.RunCommandText(*text);
  } catch (const std::exception& error) {
    std::cerr << "cmd.exe: " << error.what() << "\n";
    return 1;
  }
}
