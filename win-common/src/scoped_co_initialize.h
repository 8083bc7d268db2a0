#pragma once

// Keeps COM initialised on the calling thread for the lifetime of a scope. A thread that
// already runs in the other apartment model is accepted as it is and left alone; any other
// failure raises a _com_error. Destroy the guard on the thread that made it.

#include "platform/include/win_types.h"

class ScopedCoInitialize {
 public:
  explicit ScopedCoInitialize(DWORD concurrency_model);
  ~ScopedCoInitialize();
  ScopedCoInitialize(const ScopedCoInitialize&) = delete;
  ScopedCoInitialize& operator=(const ScopedCoInitialize&) = delete;

 private:
  bool initialized_ = false;  // this guard's initialisation must be balanced
};
