#include "Support/src/utilities-lib/guid_text.h"

namespace GuidText {
namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";
constexpr char16_t kFailed[] = u"10000000-0000-0000-0000-000000000000";
constexpr std::size_t kLastGroup = 24;  // the last group begins with the 25th character
constexpr std::size_t kLastGroupLength = 12;
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;

}  // namespace

std::u16string FromBytes(const std::array<std::uint8_t, 16>& bytes) {
  std::u16string text;
  bool allZero = true;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
    if (i == 3 || i == 5 || i == 7 || i == 9) text += u'-';
    allZero = allZero && bytes[i] == 0;
  }
  return allZero ? std::u16string(kFailed) : text;
}

std::u16string WithStamp(std::u16string guid, const std::u16string& stamp) {
  const std::u16string used =
      stamp.empty() || stamp.size() > kLastGroupLength ? std::u16string(kLastGroupLength, u'0') : stamp;
  if (guid.size() >= kLastGroup + used.size()) guid.replace(kLastGroup, used.size(), used);
  return guid;
}

std::u16string CreationTimeText(std::int64_t fileTime) {
  const std::int64_t seconds = (fileTime - kUnixEpochAsFileTime) / kFileTimeUnitsPerSecond;
  // The count is kept as a signed 32-bit number, then written as a 64-bit one: a time
  // after 2038 turns negative and gives sixteen digits.
  const auto value = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(seconds)));
  if (value == 0) return u"0";
  std::u16string text;
  for (std::uint64_t rest = value; rest != 0; rest >>= 4) text.insert(text.begin(), kDigits[rest & 0x0F]);
  return text;
}

}  // namespace GuidText
