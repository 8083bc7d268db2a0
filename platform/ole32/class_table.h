#pragma once

// The process's in-process COM classes. A library of this port that provides a class
// registers it here (from a static object next to its CLSID, so a program that names the
// CLSID links the class too); CoCreateInstance finds it by CLSID.

#include <functional>

#include "platform/include/ole32.h"

namespace pv::platform::com {

// Makes a new object (reference count 1) and asks it for `iid`.
using ClassFactory = std::function<HRESULT(REFIID iid, void** object)>;

void RegisterInprocClass(REFCLSID clsid, ClassFactory factory);

// The factory of a class, or null when no such class is registered.
ClassFactory FindInprocClass(REFCLSID clsid);

// Registers a class while static objects are constructed.
struct InprocClassRegistration {
  InprocClassRegistration(REFCLSID clsid, ClassFactory factory) { RegisterInprocClass(clsid, std::move(factory)); }
};

}  // namespace pv::platform::com
