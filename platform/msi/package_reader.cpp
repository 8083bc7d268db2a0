/*
 * Runs libmsi queries in a child process and carries their results back as bytes. Query opens the
 * package through /proc/self/fd, prepares and runs the SQL and copies each record into text rows;
 * Encode packs the outcome in the child and Decode unpacks it in the parent, refusing short data
 * or trailing bytes. Isolated joins these to RunInChildProcess and puts one fixed error in both
 * codes when the child dies, times out or answers unreadably.
 */
#include "platform/msi/package_reader.h"

#include <libmsi.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/include/winerror.h"
#include "platform/msi/isolated_call.h"

namespace pv::platform {
namespace {

// A package that takes longer than this to read is treated as damaged.
constexpr std::chrono::seconds kReadLimit{30};

// Owns one GObject reference and drops it when destroyed; a null pointer is allowed and stands for
// a failed call.
template <typename T>
class GObjectOwner {
 public:
  explicit GObjectOwner(T* object) : object_(object) {}
  ~GObjectOwner() {
    if (object_) g_object_unref(object_);
  }
  GObjectOwner(const GObjectOwner&) = delete;
  GObjectOwner& operator=(const GObjectOwner&) = delete;
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_;
};

// Holds the GError a libmsi call fills through out(); g_clear_error frees it and does nothing when
// none was set.
class GErrorOwner {
 public:
  ~GErrorOwner() { g_clear_error(&error_); }
  GError** out() { return &error_; }
  const GError* get() const { return error_; }

 private:
  GError* error_ = nullptr;
};

class GStringOwner {
 public:
  explicit GStringOwner(gchar* text) : text_(text) {}
  ~GStringOwner() { g_free(text_); }
  GStringOwner(const GStringOwner&) = delete;
  GStringOwner& operator=(const GStringOwner&) = delete;
  const gchar* get() const { return text_; }

 private:
  gchar* text_;
};

// The Windows code for a libmsi failure of a query; ERROR_FUNCTION_FAILED for the rest.
UINT ToWindowsError(const GError* error) {
  if (!error || error->domain != LIBMSI_RESULT_ERROR) return ERROR_FUNCTION_FAILED;
  switch (error->code) {
    case LIBMSI_RESULT_BAD_QUERY_SYNTAX: return ERROR_BAD_QUERY_SYNTAX;
    case LIBMSI_RESULT_NOT_ENOUGH_MEMORY:
    case LIBMSI_RESULT_OUTOFMEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_FUNCTION_FAILED;
  }
}

// ---- the answer of the child: the two results, the row count, then per row its field
// count and fields (a null marker, a length, the bytes)

void Put32(std::string& out, std::uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

// Integers go out in host byte order, which suffices since only the parent of this same program
// reads them. Example: one row holding a null field and "ab" takes 12 + 4 + 1 + 1 + 4 + 2 = 24
// bytes.
std::string Encode(const PackageQueryOutcome& outcome) {
  std::string out;
  Put32(out, outcome.prepared);
  Put32(out, outcome.executed);
  Put32(out, static_cast<std::uint32_t>(outcome.rows.size()));
  for (const auto& row : outcome.rows) {
    Put32(out, static_cast<std::uint32_t>(row.size()));
    for (const auto& field : row) {
      out.push_back(field ? 1 : 0);
      if (!field) continue;
      Put32(out, static_cast<std::uint32_t>(field->size()));
      out.append(*field);
    }
  }
  return out;
}

class Decoder {
 public:
  explicit Decoder(const std::string& data) : data_(data) {}
  bool Get32(std::uint32_t& value) {
    // Compared as size minus position so nothing can overflow; pos_ never passes the size, so the
    // subtraction never wraps.
    if (data_.size() - pos_ < 4) return false;
    std::memcpy(&value, data_.data() + pos_, 4);
    pos_ += 4;
    return true;
  }
  bool GetByte(char& value) {
    if (pos_ >= data_.size()) return false;
    value = data_[pos_++];
    return true;
  }
  bool GetText(std::uint32_t size, std::string& text) {
    if (data_.size() - pos_ < size) return false;
    text.assign(data_, pos_, size);
    pos_ += size;
    return true;
  }
  bool AtEnd() const { return pos_ == data_.size(); }

 private:
  const std::string& data_;
  std::size_t pos_ = 0;
};

std::optional<PackageQueryOutcome> Decode(const std::string& data) {
  Decoder in(data);
  PackageQueryOutcome outcome;
  std::uint32_t row_count = 0;
  // Counts from the child reserve no memory; rows are read field by field, so a wrong count ends
  // in nullopt once the data runs out.
  if (!in.Get32(outcome.prepared) || !in.Get32(outcome.executed) || !in.Get32(row_count)) return std::nullopt;
  for (std::uint32_t r = 0; r < row_count; ++r) {
    std::uint32_t field_count = 0;
    if (!in.Get32(field_count)) return std::nullopt;
    PackageRow row;
    for (std::uint32_t f = 0; f < field_count; ++f) {
      char present = 0;
      if (!in.GetByte(present)) return std::nullopt;
      if (!present) {
        row.emplace_back();
        continue;
      }
      std::uint32_t size = 0;
      std::string text;
      if (!in.Get32(size) || !in.GetText(size, text)) return std::nullopt;
      row.emplace_back(std::move(text));
    }
    outcome.rows.push_back(std::move(row));
  }
  if (!in.AtEnd()) return std::nullopt;
  return outcome;
}

// ---- libmsi, in the child

std::string PathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The GError is dropped: a failed open shows only as a null database.
GObjectOwner<LibmsiDatabase> OpenDatabase(int fd) {
  GErrorOwner error;
  return GObjectOwner<LibmsiDatabase>(
      libmsi_database_new(PathOf(fd).c_str(), LIBMSI_DB_FLAGS_READONLY, nullptr, error.out()));
}

PackageRow RowOf(const LibmsiRecord* record) {
  PackageRow row;
  const guint count = libmsi_record_get_field_count(record);
  // libmsi numbers fields from 1, so field 1 becomes row[0].
  for (guint field = 1; field <= count; ++field) {
    if (libmsi_record_is_null(record, field)) {
      row.emplace_back();
      continue;
    }
    GStringOwner text(libmsi_record_get_string(record, field));
    // A non-null field whose string comes back null is stored as empty text, not as null.
    row.emplace_back(text.get() ? std::string(text.get()) : std::string());
  }
  return row;
}

// Opens the database, prepares `sql`, runs it and reads every row.
PackageQueryOutcome Query(int fd, const std::string& sql) {
  const auto database = OpenDatabase(fd);
  if (!database) return {ERROR_FUNCTION_FAILED, ERROR_FUNCTION_FAILED, {}};
  GErrorOwner error;
  GObjectOwner<LibmsiQuery> query(libmsi_query_new(database.get(), sql.c_str(), error.out()));
  if (!query) return {ToWindowsError(error.get()), ERROR_FUNCTION_FAILED, {}};
  // Preparing worked, so prepared is ERROR_SUCCESS while executed carries the failure and there
  // are no rows.
  if (!libmsi_query_execute(query.get(), nullptr, error.out())) return {ERROR_SUCCESS, ToWindowsError(error.get()), {}};
  PackageQueryOutcome outcome;
  for (;;) {
    // A null record ends the loop both after the last row and on an error; whether error was set
    // tells them apart below.
    GObjectOwner<LibmsiRecord> record(libmsi_query_fetch(query.get(), error.out()));
    if (!record) break;
    outcome.rows.push_back(RowOf(record.get()));
  }
  outcome.executed = error.get() ? ToWindowsError(error.get()) : ERROR_SUCCESS;
  return outcome;
}

PackageQueryOutcome Isolated(const std::function<PackageQueryOutcome()>& work, UINT when_crashed) {
  // Capturing work by reference is enough: the child runs in a copy of this address space, where
  // the reference still holds.
  const auto answer = RunInChildProcess([&] { return Encode(work()); }, kReadLimit);
  auto outcome = answer ? Decode(*answer) : std::nullopt;
  // A crash, a timeout or an answer Decode refuses all give when_crashed as both codes, with no
  // rows.
  return outcome ? std::move(*outcome) : PackageQueryOutcome{when_crashed, when_crashed, {}};
}

}  // namespace

UINT CheckPackageOpens(int fd) {
  const auto outcome = Isolated(
      [fd] {
        // A package whose table catalogue cannot be read is no package.
        const bool readable = Query(fd, "SELECT `Name` FROM `_Tables`").executed == ERROR_SUCCESS;
        // Only the verdict goes back; the catalogue's rows are left behind and the caller reads
        // prepared alone.
        const UINT result = readable ? ERROR_SUCCESS : ERROR_OPEN_FAILED;
        return PackageQueryOutcome{result, result, {}};
      },
      ERROR_OPEN_FAILED);
  return outcome.prepared;
}

PackageQueryOutcome RunPackageQuery(int fd, const std::string& sql) {
  return Isolated([&] { return Query(fd, sql); }, ERROR_FUNCTION_FAILED);
}

}  // namespace pv::platform
