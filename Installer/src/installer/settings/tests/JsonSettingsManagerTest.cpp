/*
 * Tests signing and verification in JsonSettingsManager, and loading and validation in
 * JsonSettingsManagerImpl. SignedSettingsTest signs documents with the public halves of two key
 * pairs and verifies them with the private halves. It covers both JSON document types, changes
 * that are and are not detected, failures that leave a document as it was, and the nesting limit.
 * SettingsFilesTest writes files under a machine root and compares the exact error lines from
 * loading, validating and the embedded validator. Verification calls add to m_errors, so the tests
 * clear it where a count matters, while the file-loading calls are checked line by line after
 * earlier failures.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/JsonNesting.h"
#include "Installer/src/installer/settings/JsonSettingsManager.h"
#include "Installer/src/installer/settings/JsonSettingsManagerImpl.h"
#include "Installer/src/installer/settings/RsaCrypto.h"
#include "Installer/src/installer/settings/SettingsSignature.h"
#include "Installer/src/installer/settings/tests/SettingsFixtures.h"
#include "tests/support/machine_root.h"

namespace ZundInstaller {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using Testing::FixtureText;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The installer's key pairs: the signing halves are derived from the private keys the
// program holds.
struct SettingsKeys {
  // Decoded from Base64 into the bytes that the RSA helpers take.
  std::string immutablePrivate = Base64Decode(Keys::SettingsImmutableKey);
  std::string documentPrivate = Base64Decode(Keys::SettingsDocumentKey);
  // The public half of the immutable pair is derived, because only the private key is stored.
  std::string immutablePublic = RsaPublicKeyOf(immutablePrivate);
  // This stored key equals the public half derived from the document key, as CryptoHelpersTest
  // checks.
  std::string documentPublic = Base64Decode(Keys::InstallerPublicKey);
};

// One store is shared by all steps of a test, so its m_errors collects across calls.
class SignedSettingsTest : public ::testing::Test {
 protected:
  template <class Json>
  Json SignedConfig() {
    auto document = Json::parse(FixtureText("app-config.json"));
    // Signing takes the public halves, the immutable one first, and verifying takes the private
    // halves in the same order.
    store.SignAll(document, keys.immutablePublic, keys.documentPublic);
    EXPECT_THAT(store.m_errors, IsEmpty());
    return document;
  }

  bool VerifyAll(const json& document) { return store.VerifyAll(document, keys.immutablePrivate, keys.documentPrivate); }

  SettingsKeys keys;
  JsonSettingsManager store;
};

TEST_F(SignedSettingsTest, SignAllThenVerifyAllForBothDocumentTypes) {
  const auto ordered = SignedConfig<ordered_json>();
  EXPECT_TRUE(store.VerifyAll(ordered, keys.immutablePrivate, keys.documentPrivate));
  // Signatures come last and leave the other members in their order.
  EXPECT_EQ(ordered.items().begin().key(), "description");
  // ordered_json keeps insertion order, so the last member shows that the signature was appended
  // after the others.
  EXPECT_EQ((--ordered.end()).key(), "signature");
  const auto& immutable = ordered["applicationSettings"]["immutable"];
  EXPECT_EQ((--immutable.end()).key(), "signature");
  // 344 characters are the Base64 form of two 128-byte blocks.
  EXPECT_EQ(immutable["signature"].get<std::string>().size(), 344u);

  // json sorts its members, but the canonical text sorts them as well, so both types sign the same
  // text.
  const auto sorted = SignedConfig<json>();
  EXPECT_TRUE(VerifyAll(sorted));
  // Either document type verifies the other's signatures.
  EXPECT_TRUE(VerifyAll(json(ordered)));
  EXPECT_TRUE(store.VerifyAll(ordered_json(sorted), keys.immutablePrivate, keys.documentPrivate));
  EXPECT_THAT(store.m_errors, IsEmpty());
}

// A document signed once with the signing tool and committed: it must keep verifying, as
// the settings inside built installers and saved files must.
TEST_F(SignedSettingsTest, StoredSignedDocumentStillVerifies) {
  // Signed earlier and stored: if the canonical text, digest or key handling changed, this would
  // stop verifying.
  const auto stored = ordered_json::parse(FixtureText("app-config.signed.json"));
  EXPECT_TRUE(store.VerifyAll(stored, keys.immutablePrivate, keys.documentPrivate));
  EXPECT_TRUE(store.Verify(stored["applicationSettings"]["immutable"], keys.immutablePrivate));
  EXPECT_THAT(store.m_errors, IsEmpty());
  // The Impl gets a function that supplies the validator text instead of reading an embedded
  // resource.
  JsonSettingsManagerImpl validating([] { return FixtureText("validator.json"); });
  EXPECT_TRUE(validating.ValidateInstallerSettings(stored));
}

TEST_F(SignedSettingsTest, SigningAgainGivesNewSignaturesThatVerify) {
  auto document = SignedConfig<ordered_json>();
  const auto first = document;
  // Signing an already signed document replaces both signatures; random padding makes the new ones
  // differ from the old.
  store.SignAll(document, keys.immutablePublic, keys.documentPublic);
  EXPECT_NE(document["signature"], first["signature"]);
  EXPECT_NE(document["applicationSettings"]["immutable"]["signature"],
            first["applicationSettings"]["immutable"]["signature"]);
  EXPECT_TRUE(store.VerifyAll(document, keys.immutablePrivate, keys.documentPrivate));
  // The old copy still verifies: a signature depends only on the covered content and the key, not
  // on being the latest one.
  EXPECT_TRUE(store.VerifyAll(first, keys.immutablePrivate, keys.documentPrivate));
}

// Every change that alters the canonical text is found, without a message: a plain
// mismatch of digests is no failure of the machinery.
TEST_F(SignedSettingsTest, ChangesOfTheCanonicalTextAreDetected) {
  struct Case {
    const char* pointer;
    const char* value;  // JSON text; nullptr removes the member
  };
  // Each path is a JSON pointer into the signed document; the cases change, add or remove members
  // at the top level, in the immutable and mutable parts, and inside arrays.
  const Case cases[] = {
      {"/installerSettings/shortcut/desktop", "0"},
      {"/installerSettings/downloadMode", "\"background\""},
      {"/installerSettings/embedded", nullptr},
      {"/installerSettings/extra", "1"},
      {"/description", nullptr},
      {"/added", "\"value\""},
      {"/applicationSettings/immutable/configId", "\"B2C-STANDARD-0002\""},
      {"/applicationSettings/immutable/businessModel", nullptr},
      {"/applicationSettings/immutable/added", "0"},
      {"/applicationSettings/mutable/appTrack", "0"},
      {"/applicationSettings/mutable/updates/auto", nullptr},
      {"/installerSettings/ui/hide/buttons/0/name", "\"cancel \""},
      {"/installerSettings/ui/hide/buttons/1", "{\"name\": \"x\"}"},
      {"/installerSettings/shortcut/desktop", "1.0"},
      {"/installerSettings/shortcut/desktop", "true"},
  };
  const json document = SignedConfig<json>();
  for (const auto& c : cases) {
    json changed = document;
    const json::json_pointer pointer(c.pointer);
    if (c.value) {
      changed[pointer] = json::parse(c.value);
    } else {
      // Removal goes through the parent because a pointer cannot erase its own target.
      changed[pointer.parent_pointer()].erase(pointer.back());
    }
    EXPECT_FALSE(VerifyAll(changed)) << c.pointer;
  }
  // A mismatch gives only a false result; no message is added.
  EXPECT_THAT(store.m_errors, IsEmpty());
}

// The canonical text is a stored format with known blind spots; these changes keep it
// and therefore keep a signature valid. A change here changes what stored signatures
// mean: make it deliberately.
TEST_F(SignedSettingsTest, KnownNonDetections) {
  struct Case {
    const char* what;
    const char* original;
    const char* altered;
  };
  // Example for the first case: both documents give "{a:x,b:y}", because strings are neither
  // quoted nor escaped. For the integer case, 4294967297 is 2^32 + 1, whose low 32 bits are 1.
  const Case cases[] = {
      {"an unquoted string shifts across a comma", R"({"a": "x,b:y"})", R"({"a": "x", "b": "y"})"},
      {"a string and a number read alike", R"({"x": "1"})", R"({"x": 1})"},
      {"a string and a boolean read alike", R"({"x": "true"})", R"({"x": true})"},
      {"null and the empty string read alike", R"({"x": null})", R"({"x": ""})"},
      {"nulls in arrays vanish", R"({"x": [1, null, 2]})", R"({"x": [1, 2]})"},
      {"empty strings in arrays vanish", R"({"x": ["", "a"]})", R"({"x": ["a"]})"},
      {"arrays in arrays vanish", R"({"x": [1, [2, 3]]})", R"({"x": [1]})"},
      {"integers keep their low 32 bits", R"({"x": 1})", R"({"x": 4294967297})"},
      {"floats are rounded to single precision", R"({"x": 0.1})", R"({"x": 0.10000000001})"},
      {"floats keep six decimals", R"({"x": 0.0000001})", R"({"x": 0.0})"},
  };
  for (const auto& c : cases) {
    json original = json::parse(c.original);
    // Sign adds a "signature" member. Copying it onto the altered document works because the
    // member itself is left out of what it covers.
    store.Sign(original, keys.documentPublic);
    json altered = json::parse(c.altered);
    altered["signature"] = original["signature"];
    EXPECT_TRUE(store.Verify(altered, keys.documentPrivate)) << c.what;
  }

  // The same blind spots inside a signed settings document.
  json document = SignedConfig<json>();
  // Each of these assignments keeps the canonical text of the signed parts, so both signatures
  // still match.
  document["applicationSettings"]["mutable"]["downloadParams"] = "";
  document["applicationSettings"]["mutable"]["appTrack"] = 4294967297ull;
  document["applicationSettings"]["immutable"]["configId"] = "B2C-STANDARD-0001";
  EXPECT_TRUE(VerifyAll(document));
  // The whole-document signature never covered the immutable part's signature.
  document["applicationSettings"]["immutable"].erase("signature");
  EXPECT_TRUE(VerifyAll(document));
  EXPECT_THAT(store.m_errors, IsEmpty());
}

// These documents have no immutable object: an object without one, an "applicationSettings"
// without "immutable", and a string "applicationSettings" whose old signature is replaced.
TEST_F(SignedSettingsTest, DocumentsWithoutImmutablePartAreSignedAsAWhole) {
  for (const char* text : {R"({"a": 1})", R"({"applicationSettings": {"mutable": {}}})",
                           R"({"applicationSettings": "text", "signature": "old"})"}) {
    ordered_json document = ordered_json::parse(text);
    store.SignAll(document, keys.immutablePublic, keys.documentPublic);
    EXPECT_THAT(store.m_errors, IsEmpty()) << text;
    EXPECT_TRUE(store.VerifyAll(document, keys.immutablePrivate, keys.documentPrivate)) << text;
    // The document key alone checks it.
    EXPECT_TRUE(store.Verify(document, keys.documentPrivate)) << text;
  }
}

TEST_F(SignedSettingsTest, SwappedKeysFailWithTheLibraryMessage) {
  const json document = SignedConfig<json>();
  // With the keys swapped, each signature is decrypted with the private key of the other pair.
  // This gives exactly one message, so the first failure ends the check.
  EXPECT_FALSE(store.VerifyAll(document, keys.documentPrivate, keys.immutablePrivate));
  ASSERT_THAT(store.m_errors, SizeIs(1));
  // Which message the library gives depends on the random padding of the signature:
  // the wrong key either rejects the padding or fails its private-key computation.
  EXPECT_THAT(store.m_errors[0], ::testing::AnyOf(::testing::HasSubstr("invalid ciphertext"),
                                                  ::testing::HasSubstr("computational error")));
}

TEST_F(SignedSettingsTest, SignaturesThatCannotBeCheckedAreFalse) {
  json signedDocument = {{"a", 1}};
  store.Sign(signedDocument, keys.documentPublic);
  const std::string signature = signedDocument["signature"];
  struct Case {
    const char* what;
    json document;
    std::size_t messages;
  };
  // The count is the number of lines from one call. Verify and VerifyAll each add it, which is why
  // the check below doubles it. A missing, non-string or empty signature and a document that is
  // not an object fail silently; text that cannot be decoded or decrypted adds a line.
  const Case cases[] = {
      {"no signature", {{"a", 1}}, 0},
      {"a number as signature", {{"a", 1}, {"signature", 5}}, 0},
      {"an array as document", json::array({1, 2}), 0},
      {"a string as document", "text", 0},
      {"null as document", nullptr, 0},
      {"truncated Base64", {{"a", 1}, {"signature", signature.substr(0, 343)}}, 1},
      {"Base64 of a truncated ciphertext", {{"a", 1}, {"signature", signature.substr(0, 340)}}, 1},
      {"text that is no Base64", {{"a", 1}, {"signature", "not a signature!"}}, 1},
      {"an empty signature", {{"a", 1}, {"signature", ""}}, 0},
      {"a wrong key", signedDocument, 1},
  };
  for (const auto& c : cases) {
    JsonSettingsManager checker;
    // Only the wrong-key case uses the immutable private key, on a document that the document key
    // signed.
    const std::string key = std::string(c.what) == "a wrong key" ? keys.immutablePrivate : keys.documentPrivate;
    EXPECT_FALSE(checker.Verify(c.document, key)) << c.what;
    EXPECT_FALSE(checker.VerifyAll(c.document, key, key)) << c.what;
    EXPECT_EQ(checker.m_errors.size(), 2 * c.messages) << c.what;
  }
}

TEST_F(SignedSettingsTest, FailedSigningLeavesTheDocumentAsItWas) {
  ordered_json document = SignedConfig<ordered_json>();
  const ordered_json before = document;

  // Sign raises and leaves the document unchanged, while SignAll below catches the failure and
  // reports it as one line.
  EXPECT_THROW(store.Sign(document, "not a key"), std::runtime_error);
  EXPECT_EQ(document, before);

  store.SignAll(document, keys.immutablePublic, "not a key");
  EXPECT_THAT(store.m_errors, SizeIs(1));
  EXPECT_EQ(document, before);

  store.m_errors.clear();
  // An "immutable" member that is a string cannot be signed, so SignAll reports the failure and
  // also leaves the old top-level signature in place.
  ordered_json immutableNoObject = {{"applicationSettings", {{"immutable", "text"}}}, {"signature", "old"}};
  const ordered_json immutableBefore = immutableNoObject;
  store.SignAll(immutableNoObject, keys.immutablePublic, keys.documentPublic);
  EXPECT_THAT(store.m_errors, SizeIs(1));
  EXPECT_EQ(immutableNoObject, immutableBefore);

  json array = json::array({1});
  // Sign on an array raises the JSON library's type error from the canonical text, because an
  // array has no members to write.
  EXPECT_THROW(store.Sign(array, keys.documentPublic), json::type_error);
  store.m_errors.clear();
  store.SignAll(array, keys.immutablePublic, keys.documentPublic);
  EXPECT_THAT(store.m_errors, SizeIs(1));
  EXPECT_EQ(array, json::array({1}));
}

// Nesting that would exhaust the stack in the recursive steps (canonical text, copies,
// printing) is refused at the entry of every operation, with the operation's usual
// failure; the limit itself still works.
TEST_F(SignedSettingsTest, DeeplyNestedDocumentsAreRefusedWithoutACrash) {
  // Built as text and parsed, which needs no recursion: copying or comparing such a
  // document would itself overflow the stack.
  const auto nested = [](std::size_t levels, const std::string& inner = "1") {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
    // Opening braces, the inner value and the same number of closing braces give one member "a"
    // per level.
    return json::parse(text + inner + std::string(levels, '}'));
  };
  // Exactly MaxJsonNesting levels are still signed and verified without a message.
  json deepest = nested(MaxJsonNesting);
  store.SignAll(deepest, keys.immutablePublic, keys.documentPublic);
  EXPECT_TRUE(VerifyAll(deepest));
  EXPECT_THAT(store.m_errors, IsEmpty());

  // 100000 levels is far beyond the limit; the extra "applicationSettings" member gives SignAll an
  // immutable part to try.
  json tooDeep = nested(100000);
  tooDeep["applicationSettings"] = {{"immutable", {{"x", 1}}}};
  EXPECT_THROW(CanonicalText(tooDeep), std::runtime_error);
  EXPECT_THROW(store.Sign(tooDeep, keys.documentPublic), std::runtime_error);
  // SignAll reports one line and adds no signature at either level, so the depth check comes
  // before any change.
  store.SignAll(tooDeep, keys.immutablePublic, keys.documentPublic);
  EXPECT_THAT(store.m_errors, SizeIs(1));
  EXPECT_FALSE(tooDeep.contains("signature"));
  EXPECT_FALSE(tooDeep["applicationSettings"]["immutable"].contains("signature"));

  store.m_errors.clear();
  // The fake signature is never decrypted: the depth check refuses the document first.
  tooDeep["signature"] = "AAAA";
  EXPECT_FALSE(store.Verify(tooDeep, keys.documentPrivate));
  EXPECT_FALSE(VerifyAll(tooDeep));
  JsonSettingsManager signer;
  json immutable = {{"x", 1}};
  // A valid immutable signature does not help, because the whole document is still too deep.
  signer.Sign(immutable, keys.immutablePublic);
  tooDeep["applicationSettings"]["immutable"] = immutable;
  EXPECT_FALSE(VerifyAll(tooDeep));
  // Three lines in all come from the three checks since the clear.
  EXPECT_THAT(store.m_errors, SizeIs(3));

  JsonSettingsManagerImpl validating([] { return FixtureText("validator.json"); });
  EXPECT_FALSE(validating.ValidateInstallerSettings(json::parse(
      "{\"installerSettings\": " + std::string(100000, '[') + std::string(100000, ']') + "}")));
  EXPECT_THAT(validating.m_errors, SizeIs(1));
  // Validate itself lets std::runtime_error escape for a document that is too deep; only
  // ValidateInstallerSettings turns it into a line.
  EXPECT_THROW(validating.Validate(tooDeep, json::object()), std::runtime_error);
}

// Loading from files and the embedded validator.
class SettingsFilesTest : public pv::testing::MachineRootTest {
 protected:
  // The file is written as raw bytes. The returned UTF-16 path widens each byte, so it is right
  // only for ASCII paths.
  std::u16string Write(const std::string& name, const std::string& content) {
    const auto path = MachineRoot() / name;
    std::ofstream(path, std::ios::binary) << content;
    return Wide(path.string());
  }
  std::u16string Missing(const std::string& name) { return Wide((MachineRoot() / name).string()); }
  std::string Utf8(const std::string& name) { return (MachineRoot() / name).string(); }

  // Test paths are ASCII apart from the one that checks conversion.
  static std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

  // Each test's store reads the validator from the same text that SignedSettingsTest uses.
  JsonSettingsManagerImpl store{[] { return FixtureText("validator.json"); }};
};

TEST_F(SettingsFilesTest, LoadInstallerSettingsOfTheEmbeddedDocument) {
  // Text after the JSON value is accepted when loading a settings file, unlike the embedded
  // validator.
  EXPECT_TRUE(store.LoadInstallerSettings(Write("app-config.json", FixtureText("app-config.json") + "\ntrailing")));
  EXPECT_THAT(store.m_errors, SizeIs(6));
}

TEST_F(SettingsFilesTest, LoadInstallerSettingsFailures) {
  EXPECT_FALSE(store.LoadInstallerSettings(Missing("none.json")));
  // A missing file gives two lines: the existence check and then the failed open.
  EXPECT_THAT(store.m_errors, ElementsAre("Error. File \"" + Utf8("none.json") + "\" does not exist.",
                                          "Error. File \"" + Utf8("none.json") + "\" can not be opened."));

  EXPECT_FALSE(store.LoadInstallerSettings(Write("bad.json", "{\"installerSettings\": ")));
  EXPECT_THAT(store.m_errors,
              ElementsAre("Error. File \"" + Utf8("bad.json") + "\" content doesn't correspond to json format."));

  // Comments are not allowed, so this fails to parse and gives one line.
  EXPECT_FALSE(store.LoadInstallerSettings(Write("comment.json", "// note\n{}")));
  EXPECT_THAT(store.m_errors, SizeIs(1));

  // Nesting that is too deep is reported as text that is not JSON, with no separate depth message.
  EXPECT_FALSE(store.LoadInstallerSettings(
      Write("deep.json", "{\"installerSettings\": " + std::string(100000, '[') + std::string(100000, ']') + "}")));
  EXPECT_THAT(store.m_errors,
              ElementsAre("Error. File \"" + Utf8("deep.json") + "\" content doesn't correspond to json format."));

  // A document without installerSettings fails with a line that names the missing member.
  EXPECT_FALSE(store.LoadInstallerSettings(Write("other.json", R"({"applicationSettings": {}})")));
  ASSERT_THAT(store.m_errors, SizeIs(1));
  EXPECT_THAT(store.m_errors[0], ::testing::HasSubstr("installerSettings"));
}

TEST_F(SettingsFilesTest, PathsOutsideAsciiAreOpenedAndQuotedAsUtf8) {
  // The file name is written as UTF-8 bytes; the wide path below spells é as U+00E9 and must find
  // the same file.
  Write("r\xc3\xa9glages.json", FixtureText("app-config.json"));
  const std::u16string wide = Wide(MachineRoot().string()) + u"/r\u00e9glages.json";
  EXPECT_TRUE(store.LoadInstallerSettings(wide));
  // U+1F600 arrives as a surrogate pair and appears in the message as four UTF-8 bytes.
  EXPECT_FALSE(store.LoadInstallerSettings(wide + u"\U0001F600"));
  EXPECT_EQ(store.m_errors[0], "Error. File \"" + Utf8("r\xc3\xa9glages.json\xf0\x9f\x98\x80") + "\" does not exist.");
  // An unpaired surrogate becomes U+FFFD.
  EXPECT_FALSE(store.LoadInstallerSettings(wide + u'\xD800'));
  // U+FFFD is written as the three UTF-8 bytes EF BF BD.
  EXPECT_EQ(store.m_errors[0], "Error. File \"" + Utf8("r\xc3\xa9glages.json\xef\xbf\xbd") + "\" does not exist.");
}

TEST_F(SettingsFilesTest, EmbeddedValidatorProblems) {
  const json document = json::parse(FixtureText("app-config.json"));
  struct Case {
    const char* validator;
    const char* message;
  };
  // Empty text cannot be loaded at all, while truncated or trailing text loads but fails to parse;
  // each case gives exactly one line.
  const Case cases[] = {
      {"", "Error. Installer cannot load validator.json."},
      {"{\"description\": ", "Error. File validator.json content doesn't correspond to json format."},
      // The embedded validator is parsed strictly: nothing may follow it.
      {"{} {}", "Error. File validator.json content doesn't correspond to json format."},
  };
  for (const auto& c : cases) {
    JsonSettingsManagerImpl embedded([&] { return std::string(c.validator); });
    EXPECT_FALSE(embedded.ValidateInstallerSettings(document)) << c.validator;
    EXPECT_THAT(embedded.m_errors, ElementsAre(c.message)) << c.validator;
  }
  // A provider that throws is reported like one that gives empty text.
  JsonSettingsManagerImpl throwing([]() -> std::string { throw std::runtime_error("no resource"); });
  EXPECT_FALSE(throwing.ValidateInstallerSettings(document));
  EXPECT_THAT(throwing.m_errors, ElementsAre("Error. Installer cannot load validator.json."));

  // ordered_json documents are accepted; an empty array fails with one line.
  EXPECT_TRUE(store.ValidateInstallerSettings(ordered_json::parse(FixtureText("app-config.json"))));
  EXPECT_FALSE(store.ValidateInstallerSettings(json::array()));
  EXPECT_THAT(store.m_errors, SizeIs(1));
}

TEST_F(SettingsFilesTest, LoadAndValidate) {
  const std::u16string settings = Write("settings.json", R"({"a": 1, "b": {"c": 2}} trailing text)");
  const std::u16string validator = Write("validator.json", R"({"description": {"a": {"t": 3}, "b": {"t": 0}}})");
  // "b" is described as an object with no "v", so any object fits and "b.c" only draws a warning
  // from ReportUnknown, which leaves the result true.
  EXPECT_TRUE(store.LoadAndValidate(settings, validator));
  EXPECT_THAT(store.m_errors, ElementsAre("Warning. Unknown value \"b.c\" "));

  EXPECT_FALSE(store.LoadAndValidate(settings, Missing("none.json")));
  EXPECT_THAT(store.m_errors, ElementsAre("Error. File \"" + Utf8("none.json") + "\" does not exist.",
                                          "Error. File \"" + Utf8("none.json") + "\" can not be opened."));

  // Both files are checked for existence before either is opened, so both "does not exist" lines
  // come before the single open failure.
  EXPECT_FALSE(store.LoadAndValidate(Missing("a.json"), Missing("b.json")));
  EXPECT_THAT(store.m_errors, ElementsAre("Error. File \"" + Utf8("a.json") + "\" does not exist.",
                                          "Error. File \"" + Utf8("b.json") + "\" does not exist.",
                                          "Error. File \"" + Utf8("a.json") + "\" can not be opened."));

  EXPECT_FALSE(store.LoadAndValidate(Write("bad.json", "[1,"), validator));
  EXPECT_THAT(store.m_errors,
              ElementsAre("Error. File \"" + Utf8("bad.json") + "\" content doesn't correspond to json format."));

  // Validator errors name validator.json, not the path that was given.
  EXPECT_FALSE(store.LoadAndValidate(settings, Write("badvalidator.json", "nope")));
  EXPECT_THAT(store.m_errors, ElementsAre("Error. File validator.json content doesn't correspond to json format."));

  // A validator whose failing node has no readable type code ends the validation.
  EXPECT_FALSE(store.LoadAndValidate(settings, Write("untyped.json", R"({"description": {"a": {}}})")));
  // The node {} has no "t", so reading its type code raises. CheckDescription catches that, but
  // its ReportMismatch reads the code again and raises out of it, and the failure is reported as a
  // validator format error.
  EXPECT_THAT(store.m_errors, ElementsAre("Error. File validator.json content doesn't correspond to json format."));

  // A folder exists and opens, but holds no JSON.
  EXPECT_FALSE(store.LoadAndValidate(Wide(MachineRoot().string()), validator));
  // The open succeeds on a folder, so the failure comes from parsing, with the folder's own path
  // quoted.
  EXPECT_THAT(store.m_errors, ElementsAre("Error. File \"" + MachineRoot().string() +
                                          "\" content doesn't correspond to json format."));
}

}  // namespace
}  // namespace ZundInstaller
