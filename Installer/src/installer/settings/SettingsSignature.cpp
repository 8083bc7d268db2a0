/*
 * Builds the canonical text of a JSON object and the SHA-512 digest of it that settings signatures
 * cover. Canonical checks the nesting depth first. AppendObject then collects an object's members,
 * sorts them by the bytes of their names and recurses through AppendValue and AppendArray, while
 * ScalarText writes every other value unquoted. The sorting is what lets json and ordered_json
 * give one text for the same members. The public functions differ only in whether the top-level
 * "signature" member is left out before HexSha512 hashes the text.
 */
#include "Installer/src/installer/settings/SettingsSignature.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/JsonNesting.h"

namespace ZundInstaller {

namespace {

// Skipped only at the top level: nested objects get an empty name, so a "signature" member inside
// them is part of the text.
constexpr std::string_view SignatureMember = "signature";

// Declared ahead because AppendArray and AppendValue call it before its definition.
template <class Json>
void AppendObject(const Json& object, std::string& out, std::string_view skippedMember);

// Example: 4294967297 keeps its low bits 1 and gives "1", 2147483648 gives "-2147483648", and -1
// keeps all ones and gives "-1".
std::string IntegerText(std::uint64_t bits) {
  // Only the low 32 bits count, read as a signed number.
  return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
}

std::string FloatText(double value) {
  char text[64];
  // Rounding through float comes first: 0.1 and 0.10000000001 both print "0.100000", and with six
  // decimals 0.0000001 prints as "0.000000".
  const int length = std::snprintf(text, sizeof text, "%f", static_cast<double>(static_cast<float>(value)));
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof text) return std::string(text, length);
  // Only values near the single-precision limit need more room.
  std::string wide(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(wide.data(), wide.size(), "%f", static_cast<double>(static_cast<float>(value)));
  wide.pop_back();
  return wide;
}

// The text of a value that is not an object; arrays nested in arrays come here and
// contribute nothing.
template <class Json>
std::string ScalarText(const Json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.template get_ref<const typename Json::string_t&>();
    case nlohmann::json::value_t::number_integer:
      // A negative int64 keeps its two's complement bits through the unsigned cast, so IntegerText
      // sees the same low 32 bits.
      return IntegerText(static_cast<std::uint64_t>(value.template get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return IntegerText(value.template get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return FloatText(value.template get<double>());
    case nlohmann::json::value_t::boolean:
      return value.template get<bool>() ? "true" : "false";
    default:
      return {};
  }
}

template <class Json>
void AppendArray(const Json& array, std::string& out) {
  out += '[';
  for (const auto& element : array) {
    std::string text;
    if (element.is_object()) {
      AppendObject(element, text, {});
    } else {
      text = ScalarText(element);
    }
    // Nulls, empty strings and nested arrays give empty text and are skipped with no comma, so [1,
    // null, 2] gives "[1,2]". An object element always gives at least "{}".
    if (!text.empty()) {
      out += text;
      out += ',';
    }
  }
  // Turns the last "," into "]"; an array that contributed nothing turns its own "["
  // into "]".
  out.back() = ']';
}

template <class Json>
void AppendValue(const Json& value, std::string& out) {
  if (value.is_object()) {
    AppendObject(value, out, {});
  } else if (value.is_array()) {
    AppendArray(value, out);
  } else {
    out += ScalarText(value);
  }
}

template <class Json>
void AppendObject(const Json& object, std::string& out, std::string_view skippedMember) {
  // Null is let through and, having no members, gives "{}".
  if (!object.is_object() && !object.is_null()) {
    // A member lookup on such a value raises the library's type error.
    (void)object.at(typename Json::object_t::key_type{});
  }
  std::vector<std::pair<std::string_view, const Json*>> members;
  for (auto it = object.begin(); object.is_object() && it != object.end(); ++it) {
    if (!skippedMember.empty() && it.key() == skippedMember) continue;
    members.emplace_back(it.key(), &it.value());
  }
  // string_view compares bytes as unsigned characters: plain byte order.
  std::sort(members.begin(), members.end(),
            [](const auto& left, const auto& right) { return left.first < right.first; });
  out += '{';
  for (const auto& [name, value] : members) {
    out += name;
    out += ':';
    AppendValue(*value, out);
    out += ',';
  }
  if (members.empty()) {
    out += '}';
  } else {
    // Example: {"b": [1, "x"], "a": true} gives "{a:true,b:[1,x]}", with the last comma turned
    // into the closing brace.
    out.back() = '}';
  }
}

// HexEncoder's true argument selects upper case, so the 64-byte digest becomes 128 characters. The
// filter chain owns the filters passed to it.
std::string HexSha512(const std::string& text) {
  std::string digest;
  CryptoPP::SHA512 hash;
  CryptoPP::StringSource source(text, true,
                                new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest),
                                                                                        true)));
  return digest;
}

template <class Json>
std::string Canonical(const Json& object, std::string_view skippedMember) {
  // The depth check comes before any recursion, so a document that is too deep raises
  // std::runtime_error before the recursion can exhaust the stack.
  CheckJsonNesting(object);
  std::string text;
  AppendObject(object, text, skippedMember);
  return text;
}

}  // namespace

std::string CanonicalText(const nlohmann::json& object) { return Canonical(object, {}); }
std::string CanonicalText(const nlohmann::ordered_json& object) { return Canonical(object, {}); }

std::string DocumentDigest(const nlohmann::json& object) { return HexSha512(Canonical(object, {})); }
std::string DocumentDigest(const nlohmann::ordered_json& object) { return HexSha512(Canonical(object, {})); }

std::string DigestWithoutSignature(const nlohmann::json& object) {
  return HexSha512(Canonical(object, SignatureMember));
}
std::string DigestWithoutSignature(const nlohmann::ordered_json& object) {
  return HexSha512(Canonical(object, SignatureMember));
}

}  // namespace ZundInstaller
