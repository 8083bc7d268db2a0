// Task memory: what COM calls allocate for their callers and the callers free.

#include <cstdlib>

#include "platform/include/ole32.h"

LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void CoTaskMemFree(LPVOID memory) { std::free(memory); }
