/*
 * Runs one installer-service request on the machine root. RunServiceOperation wraps an Operation,
 * whose Run loads the machine profile, takes the machine-wide file lock, recovers any journal a
 * dead process left, then calls Prepare and Execute in that order. Prepare only reads: it fixes
 * the package, the merged properties, the selected features, the components to install and remove,
 * and the older related products to remove, all kept in the Operation's fields. Execute applies
 * them through Actions, which journal each change, then registers the result in one database
 * transaction; any exception rolls the journal back. Each return from Run goes through Finish.
 */
#include "platform/msi/engine/service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "platform/include/kernel32.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"
#include "platform/machine/profile.h"
#include "platform/machine/text.h"
#include "platform/msi/compound_file_check.h"
#include "platform/msi/engine/actions.h"
#include "platform/msi/guid_text.h"

namespace pv::platform::msi_engine {
namespace {

// Bits of an Upgrade row's attributes: detect-only rows are never removed, and the inclusive bits
// let a version equal to a bound count as inside the range.
constexpr int kMsiUpgradeOnlyDetect = 0x2;
constexpr int kMsiUpgradeMinInclusive = 0x100;
constexpr int kMsiUpgradeMaxInclusive = 0x200;

// The machine-wide install lock: a file lock, held by the service process while it runs
// (so it ends with the process), apart from the installed-products database's own lock.
class InstallLock {
 public:
  // O_CREAT makes the lock file on first use, and LOCK_NB makes a second service fail at once
  // instead of waiting; held_ stays false when either the open or the lock fails.
  explicit InstallLock(const std::filesystem::path& root) {
    fd_ = open((root / "installer-service.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  // Closing the descriptor also releases the flock, so the lock ends with this object or with the
  // process.
  ~InstallLock() {
    if (fd_ >= 0) close(fd_);
  }
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// A missing name and an empty value both give the empty string, so callers cannot tell them apart.
std::u16string Property(const PropertyMap& properties, const std::u16string& name) {
  const auto found = properties.find(name);
  return found == properties.end() ? std::u16string() : found->second;
}

// Exactly "ALL" means every feature of the package. Otherwise items are split at commas and empty
// ones dropped: "A,,B," gives {A, B}, and an empty list gives an empty set. The <= bound lets the
// piece after the last comma be read.
std::set<std::u16string> SplitList(const std::u16string& list, const PackageTables& tables) {
  std::set<std::u16string> names;
  if (list == u"ALL") {
    for (const auto& feature : tables.features) names.insert(feature.id);
    return names;
  }
  std::size_t start = 0;
  while (start <= list.size()) {
    auto comma = list.find(u',', start);
    if (comma == std::u16string::npos) comma = list.size();
    if (comma > start) names.insert(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

// Only features recorded as INSTALLSTATE_LOCAL count; absent or other states are left out.
std::set<std::u16string> LocalFeatures(const ProductRecord& product) {
  std::set<std::u16string> local;
  for (const auto& feature : product.features) {
    if (feature.state == INSTALLSTATE_LOCAL) local.insert(feature.name);
  }
  return local;
}

// An empty bound leaves that side open. A version equal to a bound is inside only when that
// bound's inclusive bit is set: with minimum "1.0" and no min-inclusive bit, "1.0" is out of
// range.
bool InVersionRange(const UpgradeRow& row, std::u16string_view version) {
  if (!row.version_min.empty()) {
    const int compared = CompareVersions(version, row.version_min);
    if (compared < 0 || (compared == 0 && !(row.attributes & kMsiUpgradeMinInclusive))) return false;
  }
  if (!row.version_max.empty()) {
    const int compared = CompareVersions(version, row.version_max);
    if (compared > 0 || (compared == 0 && !(row.attributes & kMsiUpgradeMaxInclusive))) return false;
  }
  return true;
}

// The random value is masked to 28 bits, so the name has at most seven hex digits.
std::u16string CachedPackageName() {
  std::random_device random;
  std::stringstream name;
  name << std::hex << (random() & 0xFFFFFFF);
  return u"C:\\Windows\\Installer\\" + ToUtf16(name.str()) + u".msi";
}

// Undoes what an operation interrupted by the death of its process left, or finishes one
// that had committed.
void Recover(const std::filesystem::path& root, UiLink& ui) {
  // An empty id is a journal whose operation is unknown; it is always rolled back, and no database
  // entry is forgotten for it.
  const auto pending = PendingJournal(root);
  if (!pending) return;
  ProductDatabase database(root);
  // The commit mark comes from the same transaction that registered the product, so a journal
  // whose operation committed is discarded with its changes kept.
  if (!pending->empty() && database.OperationCommitted(*pending)) {
    ui.Verbose(u"Finishing the committed operation " + ToUtf16(*pending) + u".");
    DiscardJournal(root);
  } else {
    ui.Verbose(u"Rolling back the interrupted operation " + ToUtf16(pending->empty() ? "?" : *pending) + u".");
    RollBackJournal(root, nullptr);
  }
  if (!pending->empty()) {
    auto transaction = database.Begin();
    transaction.ForgetOperation(*pending);
    transaction.Commit();
  }
}

// A product's package plan for taking all of it away, from its cached package.
PackagePlan RemovalPlan(const ProductRecord& product, const MachineProfile& profile) {
  // Later layers win: system folders, then the package's properties, then the product's recorded
  // ones. Every component of a locally installed feature is removed. ReadPackageTables and
  // ResolveDirectories may throw; the caller turns that into a failure.
  PackagePlan plan;
  plan.package = LinuxPathOf(product.local_package);
  plan.tables = ReadPackageTables(plan.package);
  plan.properties = SystemFolderProperties(profile.os_64bit);
  for (const auto& [name, value] : plan.tables.properties) plan.properties[name] = value;
  for (const auto& [name, value] : product.properties) plan.properties[name] = value;
  ResolveDirectories(plan.tables, plan.properties);
  plan.remove = ComponentsOf(plan.tables, LocalFeatures(product));
  return plan;
}

// One request from start to end: Prepare fills the fields below, and Execute and Registration use
// them.
class Operation {
 public:
  Operation(const ServiceRequest& request, UiLink& ui) : request_(request), ui_(ui) {}

  // The lock lives until Run returns, covering recovery, preparation and execution. INITIALIZE
  // goes out before the lock, so even the busy case is closed by Finish's TERMINATE.
  UINT Run() {
    root_ = MachineRoot();
    profile_ = LoadProfile(root_);
    ui_.Send(INSTALLMESSAGE_INITIALIZE, std::nullopt);
    InstallLock lock(root_);
    if (!lock.held()) {
      ui_.Verbose(u"Another installation is in progress.");
      return Finish(ERROR_INSTALL_ALREADY_RUNNING);
    }
    Recover(root_, ui_);
    ProductDatabase database(root_);
    ui_.Verbose(u"Reading the package.");

    if (const UINT prepared = Prepare(database); prepared != ERROR_SUCCESS) return Finish(prepared);
    return Finish(Execute(database));
  }

 private:
  // The product line is sent only once Prepare has read a product name.
  // ERROR_SUCCESS_REBOOT_REQUIRED counts as success, and the wording follows removing_ before
  // configuring_.
  UINT Finish(UINT result) {
    if (!product_name_.empty()) {
      std::u16string outcome;
      if (result == ERROR_SUCCESS || result == ERROR_SUCCESS_REBOOT_REQUIRED) {
        outcome = removing_ ? u"Removal completed successfully." : configuring_ ? u"Configuration completed successfully." : u"Installation completed successfully.";
      } else {
        outcome = removing_ ? u"Removal failed." : configuring_ ? u"Configuration failed." : u"Installation failed.";
      }
      ui_.Send(INSTALLMESSAGE_INFO, u"Product: " + product_name_ + u" -- " + outcome);
    }
    ui_.Send(INSTALLMESSAGE_TERMINATE, std::nullopt);
    return result;
  }

  // Reads the package and decides what changes; nothing on the machine changes here.
  UINT Prepare(ProductDatabase& database) {
    // A target that reads as a GUID is a product code: it must be installed, and its cached
    // package is read. Anything else is a package path, which an uninstall cannot use.
    const auto code = NormalizeGuidText(request_.target);
    std::optional<ProductRecord> installed;
    if (code) {
      installed = database.Find(*code);
      if (!installed) return ERROR_UNKNOWN_PRODUCT;
      plan_.package = LinuxPathOf(installed->local_package);
    } else {
      if (request_.kind == ServiceRequest::Kind::kUninstall) return ERROR_UNKNOWN_PRODUCT;
      const auto path = ToLinuxPath(request_.target);
      if (!path || !std::filesystem::is_regular_file(*path) || !IsSoundCompoundFile(*path)) {
        return ERROR_INSTALL_PACKAGE_OPEN_FAILED;
      }
      plan_.package = *path;
    }
    try {
      plan_.tables = ReadPackageTables(plan_.package);
    } catch (const PackageRefused& refused) {
      ui_.Verbose(ToUtf16(refused.what()));
      ui_.Send(INSTALLMESSAGE_INFO, ToUtf16(std::string("The package cannot be installed: ") + refused.what()));
      return ERROR_INSTALL_FAILURE;
    } catch (const PackageUnreadable& unreadable) {
      ui_.Verbose(ToUtf16(unreadable.what()));
      // An unreadable cached package of an installed product is an install failure; an unreadable
      // package the caller named is a package that cannot be opened.
      return code ? ERROR_INSTALL_FAILURE : ERROR_INSTALL_PACKAGE_OPEN_FAILED;
    }
    if (plan_.tables.x64 && !profile_.os_64bit) return ERROR_INSTALL_PLATFORM_UNSUPPORTED;

    // A missing or malformed ProductCode turns into the empty string, which rejects the package.
    product_code_ = NormalizeGuidText(Property(plan_.tables.properties, u"ProductCode")).value_or(u"");
    if (product_code_.empty()) return ERROR_INSTALL_PACKAGE_OPEN_FAILED;
    product_name_ = Property(plan_.tables.properties, u"ProductName");
    // Installing from a path a product that is already installed finds its record here, so the run
    // becomes a change or repair of it.
    if (!installed) installed = database.Find(product_code_);
    if (request_.kind == ServiceRequest::Kind::kRepair && !installed) return ERROR_UNKNOWN_PRODUCT;
    if (installed) existing_ = *installed;

    // Properties: the package's, the machine's folders, the command line's, and the
    // recorded ones of an installed product under the command line's.
    plan_.properties = SystemFolderProperties(profile_.os_64bit);
    // Each later loop overwrites earlier names, so the command line beats recorded properties,
    // which beat the package's, which beat the system folders.
    for (const auto& [name, value] : plan_.tables.properties) plan_.properties[name] = value;
    if (existing_) {
      for (const auto& [name, value] : existing_->properties) plan_.properties[name] = value;
    }
    for (const auto& [name, value] : request_.properties) {
      plan_.properties[name] = value;
      // Only public command-line properties go into recorded_, which Registration stores for later
      // runs.
      if (IsPublicProperty(name)) recorded_[name] = value;
    }
    for (const auto& [name, value] : plan_.properties) ui_.PropertyDump(name, value);
    try {
      ResolveDirectories(plan_.tables, plan_.properties);
    } catch (const PackageRefused& refused) {
      ui_.Verbose(ToUtf16(refused.what()));
      return ERROR_INSTALL_FAILURE;
    }

    // Features.
    const std::set<std::u16string> current = existing_ ? LocalFeatures(*existing_) : std::set<std::u16string>();
    FeatureRequest features;
    const auto add_local = Property(plan_.properties, u"ADDLOCAL");
    const auto remove = Property(plan_.properties, u"REMOVE");
    features.add_local = SplitList(add_local, plan_.tables);
    features.remove = SplitList(remove, plan_.tables);
    // Any non-empty ADDLOCAL or REMOVE, including "ALL", makes the selection explicit.
    features.explicit_selection = !add_local.empty() || !remove.empty();
    if (const auto level = Property(plan_.properties, u"INSTALLLEVEL"); !level.empty()) {
      try {
        // std::stoi throws on text without leading digits, which gives ERROR_INVALID_COMMAND_LINE;
        // text such as "3x" is read as 3.
        features.install_level = std::stoi(ToUtf8(level));
      } catch (const std::exception&) {
        return ERROR_INVALID_COMMAND_LINE;
      }
    }
    try {
      // Uninstall drops every feature and repair keeps the current set; only an install or change
      // selects, and SelectFeatures is told whether the product is new.
      if (request_.kind == ServiceRequest::Kind::kUninstall) {
        local_features_.clear();
      } else if (request_.kind == ServiceRequest::Kind::kRepair) {
        local_features_ = current;
      } else {
        local_features_ = SelectFeatures(plan_.tables, current, features, !existing_);
      }
    } catch (const PackageRefused& refused) {
      ui_.Verbose(ToUtf16(refused.what()));
      return ERROR_UNKNOWN_FEATURE;
    }
    // An installed product left with no local features is a removal, REMOVE=ALL on a change
    // included; any other run on an installed product, repair included, is a configuration.
    removing_ = existing_ && local_features_.empty();
    configuring_ = existing_ && !removing_;
    repair_ = request_.kind == ServiceRequest::Kind::kRepair;

    const auto wanted = ComponentsOf(plan_.tables, local_features_);
    const auto had = ComponentsOf(plan_.tables, current);
    // Only newly wanted components are installed, except that a repair installs every wanted one;
    // components that were installed but are no longer wanted are removed. Had {A,B} and wanted
    // {B,C} give install {C} and remove {A}; a repair installs {B,C}.
    for (const auto& component : wanted) {
      if (repair_ || !had.count(component)) plan_.install.insert(component);
    }
    for (const auto& component : had) {
      if (!wanted.count(component)) plan_.remove.insert(component);
    }

    // Older products of the upgrade codes the package removes.
    if (!existing_ && request_.kind == ServiceRequest::Kind::kInstall) {
      for (const auto& row : plan_.tables.upgrades) {
        if (row.attributes & kMsiUpgradeOnlyDetect) continue;
        for (std::size_t i = 0;; ++i) {
          const auto related = database.RelatedProductAt(row.upgrade_code, i);
          if (!related) break;
          if (*related == product_code_) continue;
          const auto product = database.Find(*related);
          if (!product || !InVersionRange(row, product->version)) continue;
          if (std::any_of(upgraded_.begin(), upgraded_.end(),
                          [&](const auto& done) { return done.first.product_code == product->product_code; })) {
            continue;
          }
          try {
            upgraded_.emplace_back(*product, RemovalPlan(*product, profile_));
          } catch (const std::exception& error) {
            ui_.Verbose(u"The older product " + product->product_code + u" cannot be removed: " + ToUtf16(error.what()));
            return ERROR_INSTALL_FAILURE;
          }
        }
      }
    }
    return ERROR_SUCCESS;
  }

  // Costing: the space the files need against the space of drive C.
  bool EnoughSpace() {
    // Only files of components being installed are counted, with file.size summed as the Files
    // table gives it.
    std::uint64_t needed = 0;
    for (const auto& file : plan_.tables.files) {
      if (plan_.install.count(file.component)) needed += file.size;
    }
    ULARGE_INTEGER available{}, total{}, free{};
    // When drive C's free space cannot be queried, the install goes ahead as if there were room.
    if (!GetDiskFreeSpaceExW(u"C:\\", &available, &total, &free)) return true;
    if (available.QuadPart >= needed) return true;
    ui_.Send(INSTALLMESSAGE_OUTOFDISKSPACE,
             u"Out of disk space -- Volume: 'C:'; required space: " + ToUtf16(std::to_string(needed / 1024)) +
                 u" KB; available space: " + ToUtf16(std::to_string(available.QuadPart / 1024)) + u" KB.");
    return false;
  }

  UINT Execute(ProductDatabase& database) {
    // Language is the installed product's, or 1033 for a new one. The cancel check follows these
    // messages, so a cancel answer to any of them stops the run before the journal exists.
    ui_.Send(INSTALLMESSAGE_COMMONDATA, u"1: 0 2: " + ToUtf16(std::to_string(existing_ ? existing_->language : 1033)) + u" 3: 1252 ");
    ui_.Send(INSTALLMESSAGE_COMMONDATA, u"1: 1 2: " + product_name_ + u" ");
    ui_.Send(INSTALLMESSAGE_COMMONDATA, u"1: 2 2: 1 ");
    if (ui_.cancelled()) return ERROR_INSTALL_USEREXIT;

    Journal journal(root_);
    Actions actions(ui_, journal);
    try {
      actions.ActionStart(u"InstallValidate", u"Validating install");
      if (!EnoughSpace()) throw OperationFailed("out of disk space");
      // The two extra item ticks are the registration tick and the final tick after commit; each
      // older product adds its plan's ticks and one item tick, which matches the Tick calls below.
      std::uint64_t total = Actions::TicksOf(plan_, repair_) + 2 * kItemTicks;
      for (const auto& [product, plan] : upgraded_) total += Actions::TicksOf(plan, false) + kItemTicks;
      actions.ResetProgress(total, false);
      actions.ActionStart(u"InstallInitialize", u"");

      // Older products go first: all their installed components, then their cached package file.
      for (const auto& [product, plan] : upgraded_) {
        actions.ActionStart(u"RemoveExistingProducts", u"Removing applications");
        actions.ActionData(u"Application: " + product.name + u", Command line: REMOVE=ALL");
        actions.RemoveShortcuts(plan, plan.remove);
        actions.RemoveRegistryValues(plan, plan.remove);
        actions.RemoveFiles(plan, plan.remove);
        actions.RemoveFile(LinuxPathOf(product.local_package));
        actions.Tick(kItemTicks);
      }
      // A repair removes nothing, even though Prepare filled plan_.remove.
      if (!repair_ && !plan_.remove.empty()) {
        actions.RemoveShortcuts(plan_, plan_.remove);
        actions.RemoveRegistryValues(plan_, plan_.remove);
        actions.RemoveFiles(plan_, plan_.remove);
      }
      if (!removing_) {
        actions.InstallFiles(plan_, repair_);
        actions.CreateShortcuts(plan_, ComponentsOf(plan_.tables, local_features_));
        actions.WriteRegistryValues(plan_);
      }

      // Registration: the cached package, then one transaction that also marks the
      // journal committed.
      actions.ActionStart(removing_ ? u"UnpublishProduct" : u"RegisterProduct",
                          removing_ ? u"Unpublishing product information" : u"Registering product");
      ProductRecord record;
      // A removal registers nothing and deletes the installed product's cached package instead.
      if (!removing_) record = Registration(actions);
      if (removing_) actions.RemoveFile(LinuxPathOf(existing_->local_package));
      actions.Tick(kItemTicks);
      actions.ActionStart(u"InstallFinalize", u"");
      // This is the last point at which a cancel can take effect; once the transaction commits,
      // the operation is done.
      actions.CheckCancel();
      auto transaction = database.Begin();
      for (const auto& [product, plan] : upgraded_) transaction.Unregister(product.product_code);
      if (removing_) {
        transaction.Unregister(product_code_);
      } else {
        transaction.Register(record);
      }
      // Marking the journal committed in the same transaction lets Recover keep the changes if the
      // process dies after Commit and before DiscardJournal.
      transaction.MarkOperationCommitted(journal.id());
      transaction.Commit();
    } catch (const OperationCancelled&) {
      // Both handlers roll back everything the journal holds, older products' removals included.
      RollBack(actions);
      return ERROR_INSTALL_USEREXIT;
    } catch (const std::exception& error) {
      ui_.Verbose(ToUtf16(error.what()));
      RollBack(actions);
      return ERROR_INSTALL_FAILURE;
    }
    ui_.Verbose(u"Committed.");
    // The journal is discarded before its operation is forgotten, and files in use are queued for
    // restart only after the commit.
    DiscardJournal(root_);
    auto forget = database.Begin();
    forget.ForgetOperation(journal.id());
    forget.Commit();
    for (const auto& operation : actions.restart_operations()) {
      ui_.Verbose(u"File in use, left for the next restart: " + operation.source);
      QueueFileOperationForRestart(operation);
    }
    actions.Tick(kItemTicks);
    // Files in use, or REBOOT=Force, ask for a restart, which REBOOT=ReallySuppress (any
    // value starting with R) and the emulated machine leave to the caller.
    const auto reboot = Property(plan_.properties, u"REBOOT");
    // Only a REBOOT value starting with F or f forces a restart; any other value leaves the result
    // to pending file operations.
    const bool forced = !reboot.empty() && (reboot[0] == u'F' || reboot[0] == u'f');
    return forced || !actions.restart_operations().empty() ? ERROR_SUCCESS_REBOOT_REQUIRED : ERROR_SUCCESS;
  }

  // Builds the product's record for the database. It also places the cached package copy through
  // Actions, so that copy is journalled like the other changes.
  ProductRecord Registration(Actions& actions) {
    ProductRecord record;
    record.product_code = product_code_;
    record.upgrade_code = NormalizeGuidText(Property(plan_.tables.properties, u"UpgradeCode")).value_or(u"");
    record.version = Property(plan_.tables.properties, u"ProductVersion");
    record.name = product_name_;
    try {
      // A missing or non-numeric ProductLanguage falls back to 1033.
      record.language = static_cast<LANGID>(std::stoi(ToUtf8(Property(plan_.tables.properties, u"ProductLanguage"))));
    } catch (const std::exception&) {
      record.language = 1033;
    }
    // The first non-empty folder property in this order becomes the install location; with none,
    // the location stays empty.
    for (const char16_t* folder : {u"ARPINSTALLLOCATION", u"INSTALL_FOLDER", u"INSTALLDIR", u"INSTALLLOCATION"}) {
      if (const auto path = Property(plan_.properties, folder); !path.empty()) {
        record.install_location = path;
        break;
      }
    }
    // An installed product keeps its cached package name, and a repair replaces that file only
    // when it is gone; a new product gets a fresh random name and a copy.
    if (existing_ && !existing_->local_package.empty()) {
      record.local_package = existing_->local_package;
      if (repair_ && !std::filesystem::exists(LinuxPathOf(record.local_package))) {
        actions.PlaceCopy(plan_.package, LinuxPathOf(record.local_package));
      }
    } else {
      record.local_package = CachedPackageName();
      actions.PlaceCopy(plan_.package, LinuxPathOf(record.local_package));
    }
    for (const auto& feature : plan_.tables.features) {
      record.features.push_back(
          {feature.id, feature.parent, local_features_.count(feature.id) ? INSTALLSTATE_LOCAL : INSTALLSTATE_ABSENT});
    }
    // The public properties of the command line, with those of earlier runs.
    std::map<std::u16string, std::u16string> properties;
    // The command line's public properties override earlier runs' values. ADDLOCAL and REMOVE are
    // dropped: Prepare merges recorded properties before reading them, so keeping them would
    // repeat this selection on every later run.
    if (existing_) properties.insert(existing_->properties.begin(), existing_->properties.end());
    for (const auto& [name, value] : recorded_) properties[name] = value;
    properties.erase(u"ADDLOCAL");
    properties.erase(u"REMOVE");
    record.properties.assign(properties.begin(), properties.end());
    record.shortcuts = ShortcutsOf(plan_, ComponentsOf(plan_.tables, local_features_));
    return record;
  }

  // Undoes the journal with a backward progress phase of one tick per entry.
  void RollBack(Actions& actions) {
    // Cancels are ignored first, so a cancel answer during the rollback cannot stop it midway.
    ui_.IgnoreCancel();
    const auto entries = JournalEntries(root_);
    actions.ActionStart(u"Rollback", u"Rolling back action:");
    // Progress runs backward with one tick per journal entry, counted before the rollback starts.
    actions.ResetProgress(entries, true);
    RollBackJournal(root_, [&] { actions.Tick(1); });
  }

  const ServiceRequest& request_;
  UiLink& ui_;
  std::filesystem::path root_;
  MachineProfile profile_;
  PackagePlan plan_;
  // The installed product's record, found either from the request's product code or from the
  // package's.
  std::optional<ProductRecord> existing_;
  std::u16string product_code_;
  std::u16string product_name_;
  std::map<std::u16string, std::u16string> recorded_;
  std::set<std::u16string> local_features_;
  // Older products to remove, each with the removal plan built for it in Prepare.
  std::vector<std::pair<ProductRecord, PackagePlan>> upgraded_;
  bool removing_ = false;
  bool configuring_ = false;
  bool repair_ = false;
};

}  // namespace

// The result stays a failure when an exception escapes the operation; on every path the caller
// gets TERMINATE and then the result frame.
UINT RunServiceOperation(const ServiceRequest& request) {
  UiLink ui(request.ui_channel, request.log);
  UINT result = ERROR_INSTALL_FAILURE;
  try {
    Operation operation(request, ui);
    result = operation.Run();
  } catch (const std::exception& error) {
    ui.Verbose(u"The Windows Installer service failed: " + ToUtf16(error.what()));
    ui.Send(INSTALLMESSAGE_TERMINATE, std::nullopt);
  } catch (const OperationCancelled&) {
    ui.Send(INSTALLMESSAGE_TERMINATE, std::nullopt);
    result = ERROR_INSTALL_USEREXIT;
  }
  ui.SendResult(result);
  return result;
}

}  // namespace pv::platform::msi_engine
