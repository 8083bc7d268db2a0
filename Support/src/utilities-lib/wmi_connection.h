#pragma once

// A connection to the machine's management service (WMI, namespace ROOT\CIMV2) for one
// query, and the query of one property of the first object found. Failures show only as
// a connection that is not connected or an empty value; COM initialisation refused and
// strings that cannot be allocated raise a _com_error.

#include <string>

#include "platform/include/oleauto.h"
#include "win-common/src/scoped_co_initialize.h"

struct IWbemServices;

class WmiConnection {
 public:
  // Initialises COM as a single-threaded apartment on this thread for the connection's
  // lifetime; destroy it on the same thread.
  WmiConnection();
  ~WmiConnection();
  WmiConnection(const WmiConnection&) = delete;
  WmiConnection& operator=(const WmiConnection&) = delete;

  bool connected = false;

  // The connected namespace; null unless connected. Add a reference before handing it on.
  IWbemServices* services() const { return services_; }

 private:
  ScopedCoInitialize apartment_;
  IWbemServices* services_ = nullptr;
};

// Runs the WQL `query` and returns a copy of `property` of the first object found, or
// VT_EMPTY. Takes over the caller's reference to `services` and releases it. The caller
// clears the returned VARIANT.
VARIANT QueryWmiProperty(IWbemServices* services, const std::string& query, const std::u16string& property);

// The text of a VT_BSTR up to its first NUL character.
std::u16string WmiText(const VARIANT& value);
