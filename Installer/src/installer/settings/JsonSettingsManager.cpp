/*
 * Signs and verifies settings documents and validates them against a validator document, for both
 * the sorted and the insertion-ordered JSON types, through shared templates. A signature is the
 * Base64 of DigestWithoutSignature's result encrypted with a public key, stored as the string
 * member "signature"; verifying decrypts it with the private key and compares digests. A document
 * whose applicationSettings holds an immutable part carries two signatures: one inside that part,
 * and a whole-document one made while the part had none, so verification removes the inner
 * signature before checking the outer one. Validate and LoadAndValidate clear m_errors at the
 * start, while SignAll and the verify calls append to it.
 */
#include "Installer/src/installer/settings/JsonSettingsManager.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/JsonNesting.h"
#include "Installer/src/installer/settings/PathText.h"
#include "Installer/src/installer/settings/RsaCrypto.h"
#include "Installer/src/installer/settings/SettingsFiles.h"
#include "Installer/src/installer/settings/SettingsMessages.h"
#include "Installer/src/installer/settings/SettingsSignature.h"
#include "Installer/src/installer/settings/SettingsValidator.h"

namespace ZundInstaller {

namespace {

namespace Messages = SettingsMessages;

constexpr const char* SignatureMember = "signature";
constexpr const char* ApplicationSettings = "applicationSettings";
constexpr const char* Immutable = "immutable";

template <class Json>
void SignDocument(Json& document, std::string_view publicKey) {
  if (!document.is_object()) {
    // A member lookup on anything but an object raises the library's type error.
    (void)std::as_const(document).at(SignatureMember);
  }
  // Computed before the document is touched, so that a failure leaves it whole.
  std::string signature = Base64Encode(RsaEncrypt(DigestWithoutSignature(document), publicKey));
  // Erasing before assigning puts the signature last in an ordered_json; the other type sorts its
  // members anyway.
  document.erase(SignatureMember);
  document[SignatureMember] = std::move(signature);
}

template <class Json>
bool VerifyDocument(const Json& document, std::string_view privateKey, std::vector<std::string>& errors) {
  // A non-object, or a missing or non-string signature, fails with no message; only errors raised
  // while decoding or decrypting are recorded.
  if (!document.is_object()) return false;
  const auto signature = document.find(SignatureMember);
  if (signature == document.end() || !signature->is_string()) return false;
  try {
    const std::string& text = signature->template get_ref<const std::string&>();
    return RsaDecrypt(Base64Decode(text), privateKey) == DigestWithoutSignature(document);
  } catch (const std::exception& error) {
    errors.push_back(error.what());
    return false;
  }
}

template <class Json>
bool HasImmutablePart(const Json& document) {
  const auto settings = document.find(ApplicationSettings);
  // contains answers false when applicationSettings is not an object, so such a document is signed
  // as if it had no immutable part.
  return settings != document.end() && settings->contains(Immutable);
}

// The signing steps run on a copy that replaces the document only once both signatures
// were made: a failure halfway never leaves a document with one signature gone.
template <class Json>
void SignAllDocument(Json& document, std::string_view immutableKey, std::string_view documentKey) {
  CheckJsonNesting(document);
  Json signedDocument = document;
  // An old outer signature must not enter the new digest; removing it here, on the copy, also
  // raises the type error for a non-object document.
  signedDocument.erase(SignatureMember);
  if (!HasImmutablePart(signedDocument)) {
    SignDocument(signedDocument, documentKey);
    document = std::move(signedDocument);
    return;
  }
  Json immutable = signedDocument[ApplicationSettings][Immutable];
  if (immutable.contains(SignatureMember)) {
    // The whole-document signature never covers the immutable part's own signature.
    immutable.erase(SignatureMember);
    signedDocument[ApplicationSettings][Immutable] = immutable;
  }
  // Both signatures are made on copies without their old signatures; the signed part goes back
  // only after the outer signature exists.
  SignDocument(immutable, immutableKey);
  SignDocument(signedDocument, documentKey);
  signedDocument[ApplicationSettings][Immutable] = std::move(immutable);
  document = std::move(signedDocument);
}

template <class Json>
bool VerifyAllDocument(const Json& document, std::string_view immutableKey, std::string_view documentKey,
                       std::vector<std::string>& errors) {
  // Without an immutable part there is one signature; a non-object fails inside VerifyDocument.
  if (!document.is_object() || !HasImmutablePart(document)) {
    return VerifyDocument(document, documentKey, errors);
  }
  const Json& immutable = document.at(ApplicationSettings).at(Immutable);
  if (!immutable.contains(SignatureMember)) {
    // An unsigned immutable part is covered by the whole-document signature alone.
    return VerifyDocument(document, documentKey, errors);
  }
  // Checked first, so a bad inner signature ends the check before the document is copied.
  if (!VerifyDocument(immutable, immutableKey, errors)) return false;
  try {
    // The copy below recurses once per level, so depth is refused before it.
    CheckJsonNesting(document);
  } catch (const std::exception& error) {
    errors.push_back(error.what());
    return false;
  }
  Json withoutImmutableSignature = document;
  // The outer signature was made while the part had no signature, so the copy drops it to
  // reproduce that digest.
  withoutImmutableSignature[ApplicationSettings][Immutable].erase(SignatureMember);
  return VerifyDocument(withoutImmutableSignature, documentKey, errors);
}

}  // namespace

JsonSettingsManager::~JsonSettingsManager() = default;

bool JsonSettingsManager::Validate(const nlohmann::json& document, const nlohmann::json& validator) {
  m_errors.clear();
  CheckJsonNesting(document);
  CheckJsonNesting(validator);
  // The passes change the validator they read; they get a copy, so that a caller's
  // validator serves any number of validations.
  nlohmann::json working = validator;
  // operator[] on the copy creates an absent description or rules member as null, leaving the
  // caller's validator untouched.
  nlohmann::json& description = working["description"];
  nlohmann::json& rules = working["rules"];
  const bool described = CheckDescription(description, document, m_errors, std::string(), false);
  // Unknown members are reported even when the description check failed; the rules run only after
  // it passed.
  ReportUnknown(description, document, m_errors, std::string(), nullptr);
  if (!described) return false;
  return CheckRules(rules, document, m_errors);
}

bool JsonSettingsManager::LoadAndValidate(const std::u16string& settingsPath, const std::u16string& validatorPath) {
  m_errors.clear();
  const std::string settingsName = PathToUtf8(settingsPath);
  const std::string validatorName = PathToUtf8(validatorPath);
  SettingsFiles::NoteIfMissing(settingsName, m_errors);
  SettingsFiles::NoteIfMissing(validatorName, m_errors);

  std::ifstream settingsFile;
  if (!SettingsFiles::Open(settingsName, settingsFile)) {
    m_errors.push_back(Messages::Format(Messages::FileUnreadable, settingsName));
    return false;
  }
  nlohmann::json settings;
  try {
    // Only the leading JSON value is taken; a parse or nesting failure is reported as not JSON.
    settings = SettingsFiles::ParseLeadingValue(settingsFile);
    CheckJsonNesting(settings);
  } catch (const std::exception&) {
    m_errors.push_back(Messages::Format(Messages::FileNotJson, settingsName));
    return false;
  }

  std::ifstream validatorFile;
  if (!SettingsFiles::Open(validatorName, validatorFile)) {
    m_errors.push_back(Messages::Format(Messages::FileUnreadable, validatorName));
    return false;
  }
  try {
    // An exception raised inside Validate, not only a validator parse failure, is reported as
    // ValidatorNotJson.
    return Validate(settings, SettingsFiles::ParseLeadingValue(validatorFile));
  } catch (const std::exception&) {
    m_errors.push_back(std::string(Messages::ValidatorNotJson));
    return false;
  }
}

void JsonSettingsManager::SignAll(nlohmann::ordered_json& document, std::string_view immutablePublicKey,
                                  std::string_view documentPublicKey) {
  try {
    // A failure is recorded and leaves the document as it was, because SignAllDocument replaces it
    // only at the end.
    SignAllDocument(document, immutablePublicKey, documentPublicKey);
  } catch (const std::exception& error) {
    m_errors.push_back(error.what());
  }
}

void JsonSettingsManager::SignAll(nlohmann::json& document, std::string_view immutablePublicKey,
                                  std::string_view documentPublicKey) {
  try {
    SignAllDocument(document, immutablePublicKey, documentPublicKey);
  } catch (const std::exception& error) {
    m_errors.push_back(error.what());
  }
}

bool JsonSettingsManager::VerifyAll(const nlohmann::json& document, std::string_view immutablePrivateKey,
                                    std::string_view documentPrivateKey) {
  // Errors are appended without clearing m_errors first.
  return VerifyAllDocument(document, immutablePrivateKey, documentPrivateKey, m_errors);
}

bool JsonSettingsManager::VerifyAll(const nlohmann::ordered_json& document, std::string_view immutablePrivateKey,
                                    std::string_view documentPrivateKey) {
  return VerifyAllDocument(document, immutablePrivateKey, documentPrivateKey, m_errors);
}

void JsonSettingsManager::Sign(nlohmann::ordered_json& document, std::string_view publicKey) {
  // Unlike SignAll, exceptions from signing pass to the caller.
  SignDocument(document, publicKey);
}

void JsonSettingsManager::Sign(nlohmann::json& document, std::string_view publicKey) {
  SignDocument(document, publicKey);
}

bool JsonSettingsManager::Verify(const nlohmann::json& document, std::string_view privateKey) {
  return VerifyDocument(document, privateKey, m_errors);
}

bool JsonSettingsManager::Verify(const nlohmann::ordered_json& document, std::string_view privateKey) {
  return VerifyDocument(document, privateKey, m_errors);
}

}  // namespace ZundInstaller
