/*
 * Turns the stored registry into .reg text. ExportRegistry opens the store file and, inside one
 * read transaction, either walks every hive or resolves the named key, accepting hive
 * abbreviations and rebuilding the section name from the stored case. ExportKey writes a key's
 * section header, then its values sorted and rendered by ValueLine in quoted, dword or hex form,
 * then recurses into each child.
 */
#include "platform/advapi32/registry_export.h"

#include <algorithm>
#include <cstdio>

#include "platform/advapi32/registry_store.h"
#include "platform/advapi32/registry_views.h"
#include "platform/include/advapi32.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

using registry::Database;
using registry::Hive;
using registry::KeyId;
using registry::RegistryError;
using registry::StoredValue;

std::optional<Hive> HiveNamed(std::u16string_view name) {
  for (const Hive hive : registry::kAllHives) {
    if (EqualsIgnoreCase(name, registry::HiveName(hive))) return hive;
  }
  if (EqualsIgnoreCase(name, u"HKLM")) return Hive::LocalMachine;
  if (EqualsIgnoreCase(name, u"HKCU")) return Hive::CurrentUser;
  if (EqualsIgnoreCase(name, u"HKU")) return Hive::Users;
  return std::nullopt;
}

// Backslashes and quotes get a backslash; e.g. C:\x becomes "C:\\x".
std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  for (const char c : ToUtf8(text)) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// REG_SZ data that regedit can show as a quoted string: one terminated line of text.
bool IsPlainString(const std::vector<BYTE>& data) {
  // Needs whole UTF-16LE units, the last one NUL and none before it below 0x20; e.g. bytes 41 00
  // 00 00 pass, while an embedded line feed or an odd size sends the value to hex(1).
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  const auto units = data.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (i + 1 == units) return unit == u'\0';
    if (unit < 0x20) return false;
  }
  return false;
}

std::u16string StringOf(const std::vector<BYTE>& data) {
  // Expects data that passed IsPlainString; the terminating unit is left out.
  std::u16string text(data.size() / 2 - 1, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return text;
}

// hex:/hex(N): followed by the bytes, wrapped as regedit wraps long lines.
std::string Hex(std::string line, const std::vector<BYTE>& data) {
  std::string out;
  char byte[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    line += byte;
    if (i + 1 < data.size()) {
      line += ',';
      if (line.size() > 76) {
        out += line + "\\\n";
        line = "  ";
      }
    }
  }
  return out + line;
}

std::string ValueLine(const StoredValue& value) {
  std::string line = value.name.empty() ? "@=" : Quoted(value.name) + "=";
  if (value.type == REG_SZ && IsPlainString(value.data)) return line + Quoted(StringOf(value.data));
  // Only exactly four bytes print as dword, read little-endian: 01 00 00 00 gives dword:00000001;
  // other sizes fall through to hex(4).
  if (value.type == REG_DWORD && value.data.size() == 4) {
    char text[16];
    const DWORD number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (DWORD(value.data[3]) << 24);
    std::snprintf(text, sizeof text, "dword:%08x", number);
    return line + text;
  }
  if (value.type == REG_BINARY) return Hex(line + "hex:", value.data);
  char prefix[24];
  // Other types print their number in hex, e.g. REG_EXPAND_SZ as hex(2): and a REG_SZ that is not
  // plain text as hex(1):.
  std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
  return Hex(line + prefix, value.data);
}

void ExportKey(Database& db, KeyId key, const std::string& path, std::string& out) {
  out += "[" + path + "]\n";
  auto values = db.Values(key);
  // Stable, so names equal ignoring case keep their store order.
  std::stable_sort(values.begin(), values.end(), [](const StoredValue& a, const StoredValue& b) {
    return Upcase(a.name) < Upcase(b.name);  // the default value's empty name sorts first
  });
  for (const auto& value : values) out += ValueLine(value) + "\n";
  out += "\n";
  for (const auto& child : db.Children(key)) {
    // Children come in the order Children returns; each id is looked up again by name.
    ExportKey(db, *db.Child(key, child.name), path + "\\" + ToUtf8(child.name), out);
  }
}

}  // namespace

std::string ExportRegistry(const std::filesystem::path& root, std::u16string_view key) {
  Database db(registry::RegistryFile(root), false);
  std::string out = "Windows Registry Editor Version 5.00\n\n";
  db.Transact(false, [&] {
    if (key.empty()) {
      for (const Hive hive : registry::kAllHives) {
        ExportKey(db, db.HiveKey(hive), ToUtf8(registry::HiveName(hive)), out);
      }
      return;
    }
    const auto path = registry::SplitKeyPath(key);
    // A key that splits to nothing names no hive and is refused.
    if (!path || path->empty()) throw RegistryError(ERROR_BAD_PATHNAME, "not a key: " + ToUtf8(key));
    const auto hive = HiveNamed(path->front());
    if (!hive) throw RegistryError(ERROR_BAD_PATHNAME, "not a hive: " + ToUtf8(path->front()));
    const registry::KeyPath below(path->begin() + 1, path->end());
    const auto id = db.Find(*hive, below);
    if (!id) throw RegistryError(ERROR_FILE_NOT_FOUND, "no such key: " + ToUtf8(key));
    // The section names use the stored case of every key.
    std::string name = ToUtf8(registry::HiveName(*hive));
    KeyId at = db.HiveKey(*hive);
    // Find succeeded, so every step finds a child; the name uses the hive's full name and each
    // key's stored case instead of the text given.
    for (const auto& component : below) {
      at = *db.Child(at, component);
      name += "\\" + ToUtf8(db.Key(at).name);
    }
    ExportKey(db, *id, name, out);
  });
  return out;
}

}  // namespace pv::platform
