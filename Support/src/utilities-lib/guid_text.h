#pragma once

// The text forms behind GenerateGuid and GetWindowsFolderCreationTimeText, apart from the
// system calls that feed them.

#include <array>
#include <cstdint>
#include <string>

namespace GuidText {

// Bytes in order as upper-case hexadecimal, "-" after bytes 4, 6, 8 and 10; all-zero
// bytes (the nil GUID, also what a failed generation leaves) give the failure text.
std::u16string FromBytes(const std::array<std::uint8_t, 16>& bytes);

// `guid` with its last group overwritten from its start by `stamp`, or by twelve zeros when
// `stamp` is empty or longer than the group.
std::u16string WithStamp(std::u16string guid, const std::u16string& stamp);

// The creation-time text of a FILETIME value (100-nanosecond units since 1601).
std::u16string CreationTimeText(std::int64_t fileTime);

}  // namespace GuidText
