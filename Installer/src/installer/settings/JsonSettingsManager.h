#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ZundInstaller {

// Signs JSON settings documents, verifies their signatures and validates them against a
// validator document. A settings document carries two signatures: the top-level
// "signature" covers the whole document without the signature of
// "applicationSettings"/"immutable", which covers that object alone; different key pairs
// make them. Keys are DER bytes: public keys sign, private keys verify.
//
// Each user makes its own store; it holds only the messages of its last operation.
class JsonSettingsManager {
 public:
  JsonSettingsManager() = default;
  virtual ~JsonSettingsManager();

  // Clears m_errors, then checks the document against validator "description" (with
  // warnings for members it lacks) and, when that passed, against "rules".
  virtual bool Validate(const nlohmann::json& document, const nlohmann::json& validator);

  // Clears m_errors, reads and parses both files, then Validate. A missing or unreadable
  // file, or content that is no JSON, is a message and false.
  virtual bool LoadAndValidate(const std::u16string& settingsPath, const std::u16string& validatorPath);

  // Signs the immutable part (when there is one) and the whole document. A failure
  // appends its text to m_errors and leaves the document as it was.
  virtual void SignAll(nlohmann::ordered_json& document, std::string_view immutablePublicKey,
                       std::string_view documentPublicKey);
  virtual void SignAll(nlohmann::json& document, std::string_view immutablePublicKey,
                       std::string_view documentPublicKey);

  // Checks the immutable part's signature (when it has one) and the whole-document
  // signature. Caught failures append their text to m_errors.
  virtual bool VerifyAll(const nlohmann::json& document, std::string_view immutablePrivateKey,
                         std::string_view documentPrivateKey);
  virtual bool VerifyAll(const nlohmann::ordered_json& document, std::string_view immutablePrivateKey,
                         std::string_view documentPrivateKey);

  // Replaces the document's "signature" by a new one over the rest; in an insertion-
  // ordered document it becomes the last member. Failures are raised (a document that is
  // no object raises the JSON library's type error) and leave the document as it was.
  virtual void Sign(nlohmann::ordered_json& document, std::string_view publicKey);
  virtual void Sign(nlohmann::json& document, std::string_view publicKey);

  // True when the document's "signature" checks out. A document that is no object, or
  // has no string "signature", is false without a message; a caught failure (damaged
  // Base64, a wrong key) appends its text to m_errors.
  virtual bool Verify(const nlohmann::json& document, std::string_view privateKey);
  virtual bool Verify(const nlohmann::ordered_json& document, std::string_view privateKey);

  // The lines of the last validation and of the failures caught since, in order.
  // Callers read them right after the call whose findings they want.
  std::vector<std::string> m_errors;
};

}  // namespace ZundInstaller
