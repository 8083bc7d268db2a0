#pragma once

#include "platform/include/wbemcli.h"

namespace pv::platform::wbem {

// A new locator (reference count 1).
IWbemLocator* NewLocator();

}  // namespace pv::platform::wbem
