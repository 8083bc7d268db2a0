/*
 * Builds the instances of the three WMI classes this machine answers: the base board and the
 * computer system product come from the hardware facts loaded from the profile at `root`, and the
 * processes come from the process table. The same private builders also supply each class's
 * property list, so names and instances cannot drift apart. Instances are made anew on every call,
 * and no state is kept between calls. ComparableText turns a property value into the text a WQL
 * condition compares against.
 */
#include "platform/wbem/wmi_classes.h"

#include "platform/kernel32/process_table.h"
#include "platform/machine/text.h"
#include "platform/wbem/hardware_facts.h"

namespace pv::platform::wbem {
namespace {

constexpr std::u16string_view kBaseBoard = u"Win32_BaseBoard";
constexpr std::u16string_view kComputerSystemProduct = u"Win32_ComputerSystemProduct";
constexpr std::u16string_view kProcess = u"Win32_Process";

// A fact that is absent becomes a null value (monostate) rather than an empty text.
WmiValue TextOrNone(const std::optional<std::u16string>& text) {
  if (!text) return std::monostate{};
  return *text;
}

// The image's file name, as Windows names a process.
std::u16string ImageName(const std::u16string& image_path) {
  // Both separators count, so "C:\Windows\notepad.exe" gives "notepad.exe", and a path with no
  // separator is returned whole.
  const auto slash = image_path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? image_path : image_path.substr(slash + 1);
}

WmiInstance ProcessInstance(const ProcessRecord& record) {
  // A command line the table does not know reads as no value, as for a process whose
  // memory WMI cannot read.
  const WmiValue command_line =
      record.command_line.empty() ? WmiValue{} : WmiValue{record.command_line};
  // The order here is the order ClassProperties reports, because Names walks the instance as
  // built.
  return {
      {u"ProcessId", CIM_UINT32, record.pid},
      {u"Name", CIM_STRING, ImageName(record.image_path)},
      {u"CommandLine", CIM_STRING, command_line},
  };
}

std::vector<std::u16string> Names(const WmiInstance& instance) {
  std::vector<std::u16string> names;
  for (const auto& property : instance) names.push_back(property.name);
  return names;
}

WmiInstance BaseBoard(const HardwareFacts& facts) {
  return {
      {u"SerialNumber", CIM_STRING, TextOrNone(facts.board_serial)},
      {u"Product", CIM_STRING, TextOrNone(facts.board_product)},
  };
}

WmiInstance ComputerSystemProduct(const HardwareFacts& facts) {
  return {{u"UUID", CIM_STRING, TextOrNone(facts.system_uuid)}};
}

}  // namespace

std::optional<std::vector<std::u16string>> ClassProperties(std::u16string_view class_name) {
  // Default facts and a default record serve only to run the builders; their values are discarded
  // and only the names are kept.
  const HardwareFacts none;
  if (EqualsIgnoreCase(class_name, kBaseBoard)) return Names(BaseBoard(none));
  if (EqualsIgnoreCase(class_name, kComputerSystemProduct)) return Names(ComputerSystemProduct(none));
  if (EqualsIgnoreCase(class_name, kProcess)) return Names(ProcessInstance(ProcessRecord{}));
  return std::nullopt;
}

std::vector<WmiInstance> ClassInstances(std::u16string_view class_name, const std::filesystem::path& root) {
  // The process class is tested first, so a process query never loads the profile.
  if (EqualsIgnoreCase(class_name, kProcess)) {
    std::vector<WmiInstance> instances;
    ProcessTable table(root);
    for (const auto& record : table.Running()) instances.push_back(ProcessInstance(record));
    return instances;
  }
  // Any class name other than the process class loads the profile, including names that then match
  // nothing.
  const auto facts = ReadHardwareFacts(LoadProfile(root));
  if (EqualsIgnoreCase(class_name, kBaseBoard)) return {BaseBoard(facts)};
  if (EqualsIgnoreCase(class_name, kComputerSystemProduct)) return {ComputerSystemProduct(facts)};
  // An unknown class gives an empty list here, not an error; ClassProperties is the call that
  // tells an unknown class apart.
  return {};
}

std::optional<std::u16string> ComparableText(const WmiValue& value) {
  if (const auto* text = std::get_if<std::u16string>(&value)) return *text;
  // A number such as 1234 compares as the text u"1234".
  if (const auto* number = std::get_if<std::uint32_t>(&value)) return ToUtf16(std::to_string(*number));
  return std::nullopt;
}

}  // namespace pv::platform::wbem
