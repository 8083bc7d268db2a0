// The installed-product queries: MsiEnumProductsW, MsiEnumRelatedProductsW,
// MsiEnumFeaturesW, MsiQueryFeatureStateW, MsiGetProductInfoW, answered from the
// machine's installed-products database.

#include <algorithm>
#include <string>

#include "platform/include/msi.h"
#include "platform/machine/machine_root.h"
#include "platform/msi/failure_report.h"
#include "platform/msi/guid_text.h"
#include "platform/msi/out_text.h"
#include "platform/msi/product_database.h"

namespace pv::platform {
namespace {

// Runs `query` on the machine's database. A machine root or database that cannot be used
// is reported and answered with `unusable`, as Windows answers for a damaged
// configuration.
template <typename Result, typename Query>
Result WithProductDatabase(const char* function, Result unusable, Query query) {
  // Each query opens its own database and destroys it before returning, so nothing is held between
  // calls.
  try {
    ProductDatabase database(MachineRoot());
    return query(database);
  } catch (const std::exception& error) {
    ReportMsiFailure(function, error.what());
    // Only exceptions become `unusable`; the answers the query returns itself, such as
    // ERROR_NO_MORE_ITEMS, pass through unchanged.
    return unusable;
  }
}

// No buffer length is known here: the caller's buffer must hold code.size() + 1 characters, e.g.
// 39 for a 38-character braced GUID.
void CopyCode(const std::u16string& code, LPWSTR buffer) {
  std::copy(code.begin(), code.end(), buffer);
  buffer[code.size()] = u'\0';
}

// A null pointer becomes an empty view instead of being read, so the GUID check receives a view
// either way.
std::u16string_view Text(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace
}  // namespace pv::platform

using namespace pv::platform;

UINT MsiEnumProductsW(DWORD index, LPWSTR product_code) {
  if (!product_code) return ERROR_INVALID_PARAMETER;
  // Enumeration runs from index 0 upward: with two products registered, indexes 0 and 1 succeed
  // and index 2 ends it with ERROR_NO_MORE_ITEMS.
  return WithProductDatabase("MsiEnumProductsW", ERROR_BAD_CONFIGURATION, [&](ProductDatabase& database) -> UINT {
    const auto code = database.ProductCodeAt(index);
    if (!code) return ERROR_NO_MORE_ITEMS;
    CopyCode(*code, product_code);
    return ERROR_SUCCESS;
  });
}

UINT MsiEnumRelatedProductsW(LPCWSTR upgrade_code, DWORD reserved, DWORD index, LPWSTR product_code) {
  // reserved must be 0, and the upgrade code is checked for GUID form before the database is
  // opened.
  if (!product_code || reserved != 0 || !NormalizeGuidText(Text(upgrade_code))) return ERROR_INVALID_PARAMETER;
  return WithProductDatabase("MsiEnumRelatedProductsW", ERROR_BAD_CONFIGURATION, [&](ProductDatabase& database) -> UINT {
    const auto code = database.RelatedProductAt(upgrade_code, index);
    if (!code) return ERROR_NO_MORE_ITEMS;
    CopyCode(*code, product_code);
    return ERROR_SUCCESS;
  });
}

UINT MsiEnumFeaturesW(LPCWSTR product_code, DWORD index, LPWSTR feature, LPWSTR parent) {
  if (!feature || !NormalizeGuidText(Text(product_code))) return ERROR_INVALID_PARAMETER;
  return WithProductDatabase("MsiEnumFeaturesW", ERROR_BAD_CONFIGURATION, [&](ProductDatabase& database) -> UINT {
    const auto product = database.Find(product_code);
    if (!product) return ERROR_UNKNOWN_PRODUCT;
    // The index is a position in the record's stored feature list: a product with three features
    // answers 0 to 2, then ERROR_NO_MORE_ITEMS.
    if (index >= product->features.size()) return ERROR_NO_MORE_ITEMS;
    const auto& record = product->features[index];
    CopyCode(record.name, feature);
    // The parent is optional and is copied as stored, possibly as an empty string.
    if (parent) CopyCode(record.parent, parent);
    return ERROR_SUCCESS;
  });
}

INSTALLSTATE MsiQueryFeatureStateW(LPCWSTR product_code, LPCWSTR feature) {
  // An empty feature name is an invalid argument, not an unknown feature.
  if (!feature || !*feature || !NormalizeGuidText(Text(product_code))) return INSTALLSTATE_INVALIDARG;
  return WithProductDatabase("MsiQueryFeatureStateW", INSTALLSTATE_BADCONFIG,
                             [&](ProductDatabase& database) -> INSTALLSTATE {
                               const auto product = database.Find(product_code);
                               // An unknown product and an unknown feature of a known product both
                               // answer INSTALLSTATE_UNKNOWN.
                               if (!product) return INSTALLSTATE_UNKNOWN;
                               // Feature names are identifiers: compared exactly.
                               for (const auto& record : product->features) {
                                 if (record.name == feature) return record.state;
                               }
                               return INSTALLSTATE_UNKNOWN;
                             });
}

UINT MsiGetProductInfoW(LPCWSTR product_code, LPCWSTR property, LPWSTR value, LPDWORD size) {
  if (!property || !NormalizeGuidText(Text(product_code))) return ERROR_INVALID_PARAMETER;
  // A size without a buffer is accepted, so the caller can ask for a length alone.
  if (value && !size) return ERROR_INVALID_PARAMETER;
  return WithProductDatabase("MsiGetProductInfoW", ERROR_BAD_CONFIGURATION, [&](ProductDatabase& database) -> UINT {
    const auto product = database.Find(product_code);
    if (!product) return ERROR_UNKNOWN_PRODUCT;
    const std::u16string_view name = property;
    // Only the version string and the product name are answered; every other name gives
    // ERROR_UNKNOWN_PROPERTY, including names kept in the record's properties.
    if (name == INSTALLPROPERTY_VERSIONSTRING) return CopyOutText(std::u16string_view(product->version), value, size);
    if (name == INSTALLPROPERTY_PRODUCTNAME) return CopyOutText(std::u16string_view(product->name), value, size);
    return ERROR_UNKNOWN_PROPERTY;
  });
}
