/*
 * Holds the process-wide list of accepted signer subjects: a function-local singleton seeded from
 * the built-in subjects and grown by Append. One mutex guards both the copy handed to readers and
 * each append.
 */
#include "Installer/src/installer/catalogue/trusted_publishers.h"

namespace ZundInstaller {

const std::vector<std::u16string>& TrustedPublishers::BuiltIn() {
  // The maker's city is Helmsrode; the test publisher certificate carries the same subject.
  static const std::vector<std::u16string> subjects = {
      u"C=DE, L=Helmsrode, O=Tarnwick GmbH, CN=Tarnwick GmbH",
      u"C=DE, S=Helmsrode, L=Helmsrode, O=Tarnwick GmbH, CN=Tarnwick GmbH",
      u"C=DE, S=Helmsrode, L=Helmsrode, O=Tarnwick GmbH, OU=Tarnwick GmbH, CN=Tarnwick GmbH",
  };
  return subjects;
}

// The instance copies the built-in list, so appends never change what BuiltIn returns.
TrustedPublishers::TrustedPublishers() : entries_(BuiltIn()) {}

TrustedPublishers& TrustedPublishers::Instance() {
  static TrustedPublishers publishers;
  return publishers;
}

std::vector<std::u16string> TrustedPublishers::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void TrustedPublishers::Append(const std::vector<std::u16string>& subjects) {
  std::lock_guard lock(mutex_);
  entries_.insert(entries_.end(), subjects.begin(), subjects.end());
}

}  // namespace ZundInstaller
