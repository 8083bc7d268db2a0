#pragma once

// Identifier texts: new random GUIDs, optionally stamped with the creation time of the
// Windows folder so that identifiers made on one Windows installation share it, and the
// registry form of a given GUID.

#include <string>

#include "platform/include/win_types.h"

// A new version 4 GUID, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper case. With
// `withDate`, the last group begins with GetWindowsFolderCreationTimeText ("000000000000"
// when that has more than 12 digits or none). "10000000-0000-0000-0000-000000000000"
// stands for a failed generation; the nil GUID is never returned.
std::u16string GenerateGuid(bool withDate);

// Seconds from 1970 to the creation of the Windows folder, as a signed 32-bit number
// written in upper-case hexadecimal as a signed 64-bit one; empty without a Windows folder.
std::u16string GetWindowsFolderCreationTimeText();

class GuidUtil {
 public:
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case; empty when the system cannot
  // format it.
  static std::u16string GuidToString(GUID guid);
};
