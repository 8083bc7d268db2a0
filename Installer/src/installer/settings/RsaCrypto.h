#pragma once

#include <string>
#include <string_view>

namespace ZundInstaller {

// RSA-OAEP (SHA-1, MGF1-SHA1, empty label) over byte strings, block by block: the
// plaintext is cut into pieces of the key's largest OAEP plaintext (86 bytes for the
// installer's 1024-bit keys) and each piece becomes one ciphertext block of the modulus
// size (128 bytes). An empty plaintext still gives one block. Keys are DER bytes: an
// X.509 SubjectPublicKeyInfo for encrypting, a PKCS #8 PrivateKeyInfo for decrypting.
// Every failure of the cryptographic library is raised as std::runtime_error carrying the
// library's own message; nothing partial is returned.
std::string RsaEncrypt(std::string_view plaintext, std::string_view publicKeyDer);
std::string RsaDecrypt(std::string_view ciphertext, std::string_view privateKeyDer);

// The SubjectPublicKeyInfo (DER) of the pair whose PKCS #8 private key is given. The
// program keeps only private keys for the pairs it verifies with; the signing tool and
// the tests derive the signing halves from them.
std::string RsaPublicKeyOf(std::string_view privateKeyDer);

}  // namespace ZundInstaller
