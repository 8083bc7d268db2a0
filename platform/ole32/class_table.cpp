// The in-process class table and CoCreateInstance over it.

#include "platform/ole32/class_table.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/ole32/apartment.h"

namespace pv::platform::com {
namespace {

struct ClassTable {
  std::mutex mutex;
  std::vector<std::pair<CLSID, ClassFactory>> classes;
};

// A function-local static exists before any static InprocClassRegistration in another file calls
// into it, whatever order files are initialised in.
ClassTable& Table() {
  static ClassTable table;
  return table;
}

}  // namespace

// Registering a CLSID again replaces its factory, keeping one entry per CLSID.
void RegisterInprocClass(REFCLSID clsid, ClassFactory factory) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  for (auto& entry : table.classes) {
    if (entry.first == clsid) {
      entry.second = std::move(factory);
      return;
    }
  }
  table.classes.emplace_back(clsid, std::move(factory));
}

// Returns a copy of the factory, so the caller can run it after the lock is released.
ClassFactory FindInprocClass(REFCLSID clsid) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  for (const auto& entry : table.classes) {
    if (entry.first == clsid) return entry.second;
  }
  return nullptr;
}

}  // namespace pv::platform::com

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD class_context, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!pv::platform::com::InApartment()) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  const auto factory = pv::platform::com::FindInprocClass(clsid);
  // A class is found only when the requested context includes the in-process server bit. A context
  // without that bit reports the class as unregistered.
  if (!factory || (class_context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  return factory(iid, object);
}
