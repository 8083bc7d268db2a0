#pragma once

// true when this process is a 32-bit process on 64-bit Windows. Windows is asked once per
// process; the answer chooses the native registry view and the 64-bit or 32-bit downloads.
bool IsWow64();
