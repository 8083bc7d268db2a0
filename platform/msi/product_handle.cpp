// Opened products: MsiOpenProductW and MsiGetFeatureInfoW. A product handle names an
// installed product; its feature details come from the product's cached package.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/include/msi.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/msi/failure_report.h"
#include "platform/msi/guid_text.h"
#include "platform/msi/msi_handles.h"
#include "platform/msi/out_text.h"
#include "platform/msi/package_reader.h"
#include "platform/msi/product_database.h"

namespace pv::platform {
namespace {

class MsiProduct : public MsiObject {
 public:
  explicit MsiProduct(ProductRecord record) : record_(std::move(record)) {}
  const ProductRecord& record() const { return record_; }

 private:
  ProductRecord record_;
};

// Feature names are identifiers of letters, digits, "_" and "."; anything else never
// reaches the SQL text.
bool IsIdentifier(std::u16string_view name) {
  for (const char16_t c : name) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                    c == u'.';
    if (!ok) return false;
  }
  return !name.empty();
}

}  // namespace
}  // namespace pv::platform

using namespace pv::platform;

UINT MsiOpenProductW(LPCWSTR product_code, MSIHANDLE* product) {
  // The code must have GUID form before the database is opened, and *product is zeroed only once
  // all parameters pass, so a refused call leaves the caller's variable untouched.
  if (!product_code || !product || !NormalizeGuidText(product_code)) return ERROR_INVALID_PARAMETER;
  *product = 0;
  try {
    // The database lives only for this call; the handle keeps its own copy of the record, so later
    // registrations or removals are not seen through an open handle.
    ProductDatabase database(MachineRoot());
    auto record = database.Find(product_code);
    if (!record) return ERROR_UNKNOWN_PRODUCT;
    *product = AddMsiHandle(std::make_shared<MsiProduct>(std::move(*record)));
    return ERROR_SUCCESS;
  } catch (const std::exception& error) {
    ReportMsiFailure("MsiOpenProductW", error.what());
    // A store that cannot be opened or read is reported and answered as bad configuration, kept
    // apart from ERROR_UNKNOWN_PRODUCT.
    return ERROR_BAD_CONFIGURATION;
  }
}

UINT MsiGetFeatureInfoW(MSIHANDLE product, LPCWSTR feature, LPDWORD attributes, LPWSTR title, LPDWORD title_size,
                        LPWSTR help, LPDWORD help_size) {
  if (!feature) return ERROR_INVALID_PARAMETER;
  // A buffer without its size is refused, while a size without a buffer is accepted and only asks
  // for the length.
  if ((title && !title_size) || (help && !help_size)) return ERROR_INVALID_PARAMETER;
  const auto object = LookupMsiHandleAs<MsiProduct>(product);
  if (!object) return ERROR_INVALID_HANDLE;
  const auto& record = object->record();
  // The feature must match a registered name exactly (letter case counts), and the identifier
  // check keeps quotes and other characters out of the SQL text built below.
  const bool known = std::any_of(record.features.begin(), record.features.end(),
                                 [&](const FeatureRecord& entry) { return entry.name == feature; });
  if (!known || !IsIdentifier(feature)) return ERROR_UNKNOWN_FEATURE;

  std::optional<std::filesystem::path> package;
  try {
    package = ToLinuxPath(record.local_package);
  } catch (const std::exception& error) {
    ReportMsiFailure("MsiGetFeatureInfoW", error.what());
  }
  const int fd = package ? open(package->c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) return ERROR_BAD_CONFIGURATION;
  const auto outcome = RunPackageQuery(
      fd, "SELECT `Attributes`, `Title`, `Description` FROM `Feature` WHERE `Feature` = '" + ToUtf8(feature) + "'");
  // The descriptor is closed before the result is looked at, so no return below leaves the file
  // open.
  close(fd);
  // Exactly one row of three columns is expected; a feature missing from the cached package, or
  // listed twice there, is bad configuration rather than an unknown feature.
  if (outcome.executed != ERROR_SUCCESS || outcome.rows.size() != 1 || outcome.rows[0].size() != 3) {
    return ERROR_BAD_CONFIGURATION;
  }
  const auto& row = outcome.rows[0];
  // A null Attributes gives 0; otherwise the column's decimal text is parsed, e.g. "24" gives 24.
  if (attributes) *attributes = row[0] ? static_cast<DWORD>(std::stoul(*row[0])) : 0;
  const std::u16string title_text = row[1] ? ToUtf16(*row[1]) : std::u16string();
  const std::u16string help_text = row[2] ? ToUtf16(*row[2]) : std::u16string();
  UINT result = ERROR_SUCCESS;
  // Title and help are copied independently; a failing title copy decides the result, yet help is
  // still filled.
  if (title || title_size) result = CopyOutText(std::u16string_view(title_text), title, title_size);
  if (help || help_size) {
    const UINT help_result = CopyOutText(std::u16string_view(help_text), help, help_size);
    if (result == ERROR_SUCCESS) result = help_result;
  }
  return result;
}
