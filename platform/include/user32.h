#pragma once

// user32: windows, messages and system metrics, emulated over the machine root.

#include "platform/include/win_types.h"

// ---- system metrics
inline constexpr int SM_SERVERR2 = 89;

// 0 for an index the layer does not answer (as Windows does for unknown indices).
int GetSystemMetrics(int index);
