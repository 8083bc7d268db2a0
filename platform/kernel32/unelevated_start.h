#pragma once

// The process start the desktop shell makes for a caller: the program runs as the
// desktop's user in the desktop's session, without administrator rights, whatever the
// caller has.

#include "platform/include/kernel32.h"

namespace pv::platform {

// Starts the program of `command_line` (quoted and resolved as CreateProcessW does) in
// session `session_id`, not elevated. Results and last errors as CreateProcessW's.
BOOL CreateProcessUnelevated(LPCWSTR command_line, DWORD session_id, LPPROCESS_INFORMATION process_information);

}  // namespace pv::platform
