#pragma once

// Products as a machine might have them registered, for the product-query tests.

#include <vector>

#include "platform/msi/product_database.h"

namespace pv::platform::testing {

inline void Seed(const std::filesystem::path& root, const std::vector<ProductRecord>& products) {
  ProductDatabase database(root);
  auto transaction = database.Begin();
  for (const auto& product : products) transaction.Register(product);
  transaction.Commit();
}

// The main module, 64-bit, with some integrations installed and some not.
inline ProductRecord MainX64() {
  return {u"{620AE64F-B4C3-46EA-877D-7F710EB7F15D}",
          u"{A41A5AE1-EBCA-47A7-91C6-BFB1A1BFA12B}",
          u"9.1.59.3267",
          u"PDF Parvantel 9",
          1033,
          u"C:\\Program Files\\PDF Parvantel 9\\",
          u"C:\\Windows\\Installer\\3f2a1b.msi",
          {{u"product_feature", u"", INSTALLSTATE_LOCAL},
           {u"convert_feature", u"product_feature", INSTALLSTATE_LOCAL},
           {u"create_feature", u"product_feature", INSTALLSTATE_ABSENT},
           {u"browsers_feature", u"product_feature", INSTALLSTATE_ADVERTISED},
           {u"viewer_ie_feature", u"browsers_feature", INSTALLSTATE_SOURCE}},
          {{u"ARPSYSTEMCOMPONENT", u"1"}, {u"INSTALL_FOLDER", u"C:\\Program Files\\PDF Parvantel 9\\"}}, {}};
}

// The edit module, 32-bit, an older version.
inline ProductRecord EditX86() {
  return {u"{1AA8C874-E904-4BB6-A491-BA03028C745B}",
          u"{1D69582B-E7EA-492C-BD5D-5D1CC3B230E7}",
          u"9.0.48.2990",
          u"PDF Parvantel 9 Edit",
          1033,
          u"C:\\Program Files (x86)\\PDF Parvantel 9\\",
          u"C:\\Windows\\Installer\\5c7d0e.msi",
          {{u"product_feature", u"", INSTALLSTATE_LOCAL}},
          {}, {}};
}

// An Office 2010 product (generation 2 codes: version 14 at position 3, bundle id 0011 at
// position 10, 32-bit digit 0 at position 20, "000000FF1CE" at position 26).
inline ProductRecord Office2010() {
  return {u"{90140000-0011-0000-0000-0000000FF1CE}",
          u"{00140000-0011-0000-0000-0000000FF1CE}",
          u"14.0.4763.1000",
          u"Microsoft Office Professional Plus 2010",
          1033,
          u"C:\\Program Files (x86)\\Microsoft Office\\",
          u"C:\\Windows\\Installer\\1a2b3c.msi",
          {{u"WORDFiles", u"", INSTALLSTATE_LOCAL},
           {u"EXCELFiles", u"", INSTALLSTATE_ADVERTISED},
           {u"OUTLOOKFiles", u"", INSTALLSTATE_SOURCE}},
          {}, {}};
}

// An Office 2000-era product (generation 0 codes: "-6000-11D3-8CFE-0150048383C9" at
// position 9).
inline ProductRecord Office2000() {
  return {u"{0001B409-6000-11D3-8CFE-0150048383C9}",
          u"",
          u"9.0.2720",
          u"Microsoft Word 2000",
          1033,
          u"",
          u"C:\\Windows\\Installer\\9e8d7c.msi",
          {{u"WORDFiles", u"", INSTALLSTATE_LOCAL}},
          {}, {}};
}

}  // namespace pv::platform::testing
