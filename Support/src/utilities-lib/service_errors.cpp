/*
 * Keeps a service error's fixed text together with the thread's last Windows error code, read at
 * the moment the error object is built.
 */
#include "Support/src/utilities-lib/service_errors.h"

#include "platform/include/kernel32.h"

namespace WindowsSystemWrapers {

ServiceErrors::ServiceErrors(const char* text) : text_(text), lastError_(GetLastError()) {}

}  // namespace WindowsSystemWrapers
