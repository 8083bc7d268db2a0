/*
 * Supplies the hardware identifiers that WMI reports. Each is read from a file in the DMI folder,
 * or taken from the machine profile when that file is unreadable or blank. The folder lives in a
 * function-local static behind a mutex, so tests can swap it. ReadHardwareFacts copies the folder
 * once, so all three facts come from the same folder. Only the UUID is upper-cased, and only when
 * it comes from the file.
 */
#include "platform/wbem/hardware_facts.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/machine/text.h"

namespace pv::platform::wbem {
namespace {

struct DmiSetting {
  std::mutex mutex;
  std::filesystem::path folder = "/sys/class/dmi/id";
};

DmiSetting& Dmi() {
  static DmiSetting setting;
  return setting;
}

// The file's text without the line break Linux ends it with; nullopt when unreadable or
// empty (the firmware left the field blank).
std::optional<std::string> ReadDmiFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Only trailing CR and LF are trimmed: "  spaced serial \n" becomes "  spaced serial ", and a
  // lone "\n" becomes nullopt.
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::u16string> Fact(const std::filesystem::path& folder, const char* file, const std::string& fallback,
                                   bool upcase) {
  if (auto text = ReadDmiFile(folder / file)) {
    auto value = ToUtf16(*text);
    return upcase ? Upcase(value) : value;
  }
  // An empty profile string means no value, so when both sources are missing the result is
  // nullopt.
  if (fallback.empty()) return std::nullopt;
  return ToUtf16(fallback);
}

}  // namespace

void UseDmiFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(Dmi().mutex);
  Dmi().folder = folder;
}

std::filesystem::path DmiFolder() {
  std::lock_guard lock(Dmi().mutex);
  return Dmi().folder;
}

HardwareFacts ReadHardwareFacts(const MachineProfile& profile) {
  const auto folder = DmiFolder();
  HardwareFacts facts;
  facts.board_serial = Fact(folder, "board_serial", profile.board_serial, false);
  facts.board_product = Fact(folder, "board_name", profile.board_product, false);
  facts.system_uuid = Fact(folder, "product_uuid", profile.system_uuid, true);
  return facts;
}

}  // namespace pv::platform::wbem
