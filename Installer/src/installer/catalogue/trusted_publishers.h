#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace ZundInstaller {

// The subjects of the code-signing certificates whose signatures the installer accepts,
// written as X.500 name strings ("C=DE, L=..., O=..., CN=..."). A signer is trusted when
// its rendered subject equals an entry exactly (case and blanks included). The list
// starts with the maker's three subject forms and grows only by Append; readers take a
// copy, so a check never sees a half-appended list.
class TrustedPublishers {
 public:
  static TrustedPublishers& Instance();

  std::vector<std::u16string> Entries() const;
  void Append(const std::vector<std::u16string>& subjects);

  // The maker's subjects, in order.
  static const std::vector<std::u16string>& BuiltIn();

 private:
  TrustedPublishers();

  mutable std::mutex mutex_;
  std::vector<std::u16string> entries_;
};

}  // namespace ZundInstaller
