#include "platform/wintrust/file_signature.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/kernel32/executable_layout.h"
#include "platform/machine/clock.h"
#include "platform/signature/appended_signature.h"
#include "platform/wintrust/signer_chain.h"
#include "platform/wintrust/trusted_roots.h"

namespace pv::platform {
namespace {

// The signature of a compound file (the container of .msi packages) starts with these.
constexpr std::uint8_t kCompoundFileMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Reads the file's first bytes (`bytes` sized to what the caller wants) or all of it
// (`bytes` empty); false when it cannot be read.
bool Read(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  if (bytes.empty()) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  return !in.bad();
}

FileVerdict VerifyExecutable(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                             const std::filesystem::path& trust_store) {
  FileVerdict verdict{VerifyExecutableSignature(file, trust_store).result, {}};
  const TrailingBlock signature = FindTrailingBlock(bytes, kSignatureMagic);
  if (signature.state == TrailingBlock::State::kPresent) {
    const SignerChain chain = ReadSignerChain(signature.block, TrustedRootsPem(trust_store),
                                              std::chrono::system_clock::to_time_t(clock::Now()));
    if (chain.readable) verdict.signer_chain = chain.certificates;
  }
  return verdict;
}

}  // namespace

FileVerdict VerifyFileSignature(const std::filesystem::path& file, const std::filesystem::path& trust_store) {
  // Packages can be large: their form is told by the first bytes alone.
  std::vector<std::uint8_t> head(sizeof kCompoundFileMagic);
  if (!Read(file, head)) return {CRYPT_E_FILE_ERROR, {}};
  if (std::equal(head.begin(), head.end(), std::begin(kCompoundFileMagic), std::end(kCompoundFileMagic))) {
    return VerifyPackageSignature(file, trust_store);
  }
  std::vector<std::uint8_t> bytes;
  if (!Read(file, bytes)) return {CRYPT_E_FILE_ERROR, {}};
  if (LooksLikeElf(bytes) || FindTrailingBlock(bytes, kSignatureMagic).state != TrailingBlock::State::kAbsent) {
    return VerifyExecutable(file, bytes, trust_store);
  }
  return {TRUST_E_SUBJECT_FORM_UNKNOWN, {}};
}

}  // namespace pv::platform
