#pragma once

#include <string_view>

// The installer's RSA-1024 keys, each one line of Base64 text; callers decode them with
// Base64Decode immediately before use.
//
// The scheme encrypts digests with a public key and decrypts them with the private key,
// so whoever holds the program can derive every signing half from these constants: the
// signatures detect damage and accidental edits, not a determined forger. Stored files
// and the signed resources of built installers rely on the format and on these keys.
namespace ZundInstaller::Keys {

// X.509 SubjectPublicKeyInfo, the public half of SettingsDocumentKey's pair: signs what
// the installer itself writes (the mutable settings, the stored download parameters).
extern const std::string_view InstallerPublicKey;

// PKCS #8 private keys.
// Verifies the signature of "applicationSettings"/"immutable".
extern const std::string_view SettingsImmutableKey;
// Verifies whole-document signatures and everything signed with InstallerPublicKey.
extern const std::string_view SettingsDocumentKey;
// Decrypts the trusted-publisher names that the update service sends.
extern const std::string_view PublisherListKey;

}  // namespace ZundInstaller::Keys
