#pragma once

#include <filesystem>
#include <string>

namespace ZundInstaller {

// Starts a program without the setup program's administrator rights: the desktop shell
// of the logged-on user (which runs unelevated) is asked, through its automation
// objects, to start it as that user.
class SpawnAsUser {
 public:
  // True when the shell accepted the request (its start call answered S_OK); false when
  // there is no desktop shell or it declined. Does not wait for the program and gives no
  // handle. A failing COM call raises _com_error with its HRESULT; a standard exception
  // is logged and gives false.
  static bool Execute(const std::filesystem::path& program, const std::u16string& commandLine);
};

}  // namespace ZundInstaller
