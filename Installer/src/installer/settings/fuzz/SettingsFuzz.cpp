// Feeds arbitrary bytes to the settings store as a document and as a validator: parsing,
// canonical text, validation and signature checks must never crash or hang.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/JsonSettingsManager.h"
#include "Installer/src/installer/settings/SettingsSignature.h"

namespace {

// One node of every kind, with an array and a rule, for documents to be checked against.
const char* const Validator = R"({
  "description": {
    "o": {"t": 0, "v": {"s": {"t": 1, "v": "x"}, "f": {"t": 2}, "i": {"t": 3}}},
    "c": {"t": 4, "v": ["a", 1, null]},
    "l": {"t": 5, "v": [{"t": 0, "optional": 1, "v": {"n": {"t": 1}}}, {"t": 3}]}
  },
  "rules": [{"conditions": {"o.f": 1}, "shouldBe": {"o.i": 0}}]
})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json input =
      nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (input.is_discarded()) return 0;
  static const nlohmann::json validator = nlohmann::json::parse(Validator);
  static const std::string documentKey = ZundInstaller::Base64Decode(ZundInstaller::Keys::SettingsDocumentKey);
  static const std::string immutableKey = ZundInstaller::Base64Decode(ZundInstaller::Keys::SettingsImmutableKey);

  if (input.is_object() || input.is_null()) {
    try {
      (void)ZundInstaller::DocumentDigest(input);
      (void)ZundInstaller::CanonicalText(nlohmann::ordered_json(input));
    } catch (const std::runtime_error&) {
      // Nested too deeply.
    }
  }
  ZundInstaller::JsonSettingsManager store;
  for (const auto& [document, schema] : {std::pair{&input, &validator}, std::pair{&validator, &input},
                                         std::pair{&input, &input}}) {
    try {
      (void)store.Validate(*document, *schema);
    } catch (const std::exception&) {
      // A validator node without a readable type code, or a document nested too deeply,
      // ends a validation by design.
    }
  }
  (void)store.VerifyAll(input, immutableKey, documentKey);
  return 0;
}
