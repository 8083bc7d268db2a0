#include "Installer/src/installer/settings/RsaCrypto.h"

#include <algorithm>
#include <stdexcept>

#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>

namespace ZundInstaller {

namespace {

const CryptoPP::byte* Bytes(std::string_view text) { return reinterpret_cast<const CryptoPP::byte*>(text.data()); }

template <class Key>
Key LoadKey(std::string_view der) {
  Key key;
  CryptoPP::StringSource source(Bytes(der), der.size(), true);
  key.Load(source);
  return key;
}

// A pool seeded with 32 bytes from the system's non-blocking generator; OAEP draws its
// seeds from it, decryption its blinding values.
CryptoPP::AutoSeededRandomPool NewRandomPool() { return CryptoPP::AutoSeededRandomPool(false, 32); }

}  // namespace

std::string RsaEncrypt(std::string_view plaintext, std::string_view publicKeyDer) {
  try {
    const CryptoPP::RSAES_OAEP_SHA_Encryptor encryptor(LoadKey<CryptoPP::RSA::PublicKey>(publicKeyDer));
    CryptoPP::AutoSeededRandomPool random = NewRandomPool();
    const std::size_t pieceSize = encryptor.FixedMaxPlaintextLength();
    if (pieceSize == 0) {
      throw std::runtime_error("RsaEncrypt: the key is too small for OAEP");
    }
    std::string ciphertext;
    std::size_t offset = 0;
    do {
      // Every byte of the piece is encrypted, NUL bytes included, so binary data
      // survives the round trip.
      const std::string_view piece = plaintext.substr(offset, pieceSize);
      std::string block(encryptor.CiphertextLength(piece.size()), '\0');
      encryptor.Encrypt(random, Bytes(piece), piece.size(), reinterpret_cast<CryptoPP::byte*>(block.data()));
      ciphertext += block;
      offset += pieceSize;
    } while (offset < plaintext.size());
    return ciphertext;
  } catch (const CryptoPP::Exception& error) {
    throw std::runtime_error(error.what());
  }
}

std::string RsaDecrypt(std::string_view ciphertext, std::string_view privateKeyDer) {
  try {
    const CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor(LoadKey<CryptoPP::RSA::PrivateKey>(privateKeyDer));
    CryptoPP::AutoSeededRandomPool random = NewRandomPool();
    const std::size_t blockSize = decryptor.FixedCiphertextLength();
    std::string plaintext;
    for (std::size_t offset = 0; offset < ciphertext.size(); offset += blockSize) {
      const std::string_view block = ciphertext.substr(offset, blockSize);
      // The filter rejects a block of the wrong length or with a bad OAEP encoding with
      // the library's own message.
      CryptoPP::StringSource source(Bytes(block), block.size(), true,
                                    new CryptoPP::PK_DecryptorFilter(random, decryptor,
                                                                     new CryptoPP::StringSink(plaintext)));
    }
    return plaintext;
  } catch (const CryptoPP::Exception& error) {
    throw std::runtime_error(error.what());
  }
}

std::string RsaPublicKeyOf(std::string_view privateKeyDer) {
  try {
    const auto privateKey = LoadKey<CryptoPP::RSA::PrivateKey>(privateKeyDer);
    const CryptoPP::RSA::PublicKey publicKey(privateKey);
    std::string der;
    CryptoPP::StringSink sink(der);
    publicKey.Save(sink);
    return der;
  } catch (const CryptoPP::Exception& error) {
    throw std::runtime_error(error.what());
  }
}

}  // namespace ZundInstaller
