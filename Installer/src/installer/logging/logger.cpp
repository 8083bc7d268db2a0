/*
 * Builds the Boost.Log file sink behind the run log and feeds it records. The constructor derives
 * the file name pattern, prepares and probes the folder, and registers the sink with FormatRecord
 * as its layout. It then installs the process's clock and thread id as global attributes and sets
 * the severity filter. Write opens a record, lets the caller compose its text and pushes it.
 * Filter and global attributes live in the process-wide core, so they apply to every sink there,
 * and the latest Logger's values replace earlier ones.
 */
#include "Installer/src/installer/logging/logger.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <boost/log/attributes/function.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>
#include <boost/log/utility/formatting_ostream.hpp>

#include "platform/machine/paths.h"
#include "platform/machine/text.h"

namespace Log {
namespace {

namespace logging = boost::log;
namespace sinks = boost::log::sinks;
using FileSink = sinks::synchronous_sink<sinks::text_file_backend>;

// These attribute names are shared by the record source, the global attributes, the formatter and
// the filters; a mismatch leaves the value unextracted.
constexpr char kSeverity[] = "Severity";
constexpr char kTimeStamp[] = "TimeStamp";
constexpr char kThreadId[] = "ThreadID";

// The executable's file name without folder and extension; "." and ".." keep their dots.
std::u16string ExecutableStem(std::u16string_view path) {
  const auto slash = path.find_last_of(u"\\/");
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  // Without this, rfind would cut "." to "" and ".." to "."; "setup.tar.exe" keeps "setup.tar".
  if (name == u"." || name == u"..") return std::u16string(name);
  const auto dot = name.rfind(u'.');
  return std::u16string(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}

// The sink reads "%" as the start of a date or time field; a literal one is doubled.
std::string EscapePercent(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c;
    // Example: the suffix "_50%off_7" becomes "_50%%off_7", which the sink writes back as
    // "_50%off_7".
    if (c == '%') escaped += '%';
  }
  return escaped;
}

void FormatRecord(const logging::record_view& record, logging::formatting_ostream& out) {
  char buffer[64];
  const auto severity = logging::extract<std::int32_t>(kSeverity, record);
  // A record without the attribute gets "[]" instead of failing, and an off-scale level shows as
  // its number.
  out << '[' << (severity ? SeverityText(*severity) : std::string()) << ']';

  out << '[';
  if (const auto time = logging::extract<LocalTime>(kTimeStamp, record)) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", time->year, time->month, time->day,
                  time->hour, time->minute, time->second);
    out << buffer;
  }
  out << ']';

  out << '[';
  if (const auto thread = logging::extract<std::uint32_t>(kThreadId, record)) {
    std::snprintf(buffer, sizeof buffer, "0x%08x", static_cast<unsigned>(*thread));
    out << buffer;
  }
  out << ']';

  if (const auto message = logging::extract<std::string>("Message", record)) out << *message;
}

// The sink opens its file on the first record. Creating a file here first turns a folder
// that exists but cannot be written into a failure the caller sees, so it can fall back.
void CheckWritable(const std::filesystem::path& folder, const std::string& probeName) {
  const auto probe = folder / probeName;
  {
    std::ofstream file(probe, std::ios::out | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot write log files in " + folder.string());
  }
  std::error_code ignored;
  // Removal errors are ignored: the folder has already proved writable, and the probe's name never
  // matches the log file pattern the collector scans.
  std::filesystem::remove(probe, ignored);
}

}  // namespace

struct Logger::Impl {
  logging::sources::severity_logger_mt<std::int32_t> source;
  boost::shared_ptr<FileSink> sink;

  explicit Impl(std::int32_t level) : source(logging::keywords::severity = level) {}
};

Logger::Logger(const std::u16string& folder, std::int32_t level, std::uint32_t rotationSize, std::uint32_t maxFiles,
               const ProcessFacts& process)
    : impl_(std::make_unique<Impl>(level)) {
  // This is checked before any folder work, so a caller missing either function gets
  // invalid_argument at once rather than an error from each record.
  if (!process.currentThreadId || !process.localTime) {
    throw std::invalid_argument("Log::Logger needs the thread identifier and the local time of the process");
  }
  const auto linuxFolder = pv::platform::ToLinuxPath(folder);
  if (!linuxFolder) throw std::runtime_error("log folder is not on this machine: " + pv::platform::ToUtf8(folder));

  const std::string stem = pv::platform::ToUtf8(ExecutableStem(process.executablePath));
  const std::string suffix = "_" + stem + "_" + std::to_string(process.processId);
  // For setup.exe and process 4242 this gives "%Y.%m.%d_%H.%M.%S_setup_4242.txt"; the time fields
  // are filled when the sink opens the file.
  const std::string pattern = "%Y.%m.%d_%H.%M.%S" + EscapePercent(suffix) + ".txt";

  auto backend = boost::make_shared<sinks::text_file_backend>(
      logging::keywords::file_name = (*linuxFolder / pattern).string(),
      logging::keywords::rotation_size = rotationSize,
      logging::keywords::open_mode = std::ios_base::out | std::ios_base::trunc,
      logging::keywords::auto_flush = true,
      logging::keywords::auto_newline_mode = sinks::insert_if_missing);
  // Creates the folder, or throws when it cannot.
  backend->set_file_collector(sinks::file::make_collector(logging::keywords::target = linuxFolder->string(),
                                                          logging::keywords::max_size = rotationSize,
                                                          logging::keywords::min_free_space = rotationSize,
                                                          logging::keywords::max_files = maxFiles));
  // Earlier files in the target that match the name pattern count as stored, so max_files also
  // limits them.
  backend->scan_for_files(sinks::file::scan_matching, true);
  CheckWritable(*linuxFolder, "." + stem + "_" + std::to_string(process.processId) + ".probe");

  impl_->sink = boost::make_shared<FileSink>(backend);
  impl_->sink->set_formatter(&FormatRecord);

  auto core = logging::core::get();
  core->add_sink(impl_->sink);
  // A later logger (a fall-back folder, a test) brings its own clock and thread source.
  auto globals = core->get_global_attributes();
  globals.erase(kTimeStamp);
  globals.erase(kThreadId);
  // The std::function objects go into function attributes, so every record's time and thread come
  // from the caller's ProcessFacts.
  globals.insert(kTimeStamp, logging::attributes::make_function(process.localTime));
  globals.insert(kThreadId, logging::attributes::make_function(process.currentThreadId));
  core->set_global_attributes(globals);
  // The threshold is captured by value, and records without a Severity attribute are dropped. The
  // filter is core-wide, so it also limits any other sink, such as a test counter.
  core->set_filter([level](const logging::attribute_value_set& values) {
    const auto severity = logging::extract<std::int32_t>(kSeverity, values);
    return severity && *severity >= level;
  });
}

Logger::~Logger() {
  // Closing the sink rotates the file into the collector, under its name.
  logging::core::get()->remove_sink(impl_->sink);
}

// A function-local static, created on first use; whoever stores a logger into it keeps that logger
// alive.
std::shared_ptr<Logger>& Logger::Instance() {
  static std::shared_ptr<Logger> holder;
  return holder;
}

std::shared_ptr<Logger> Logger::Get() { return Instance(); }

// Replaces the constructor's threshold with Debug for every sink; a logger built at Trace then
// drops Trace records.
void Logger::SetFilter() {
  auto core = logging::core::get();
  core->reset_filter();
  core->set_filter([](const logging::attribute_value_set& values) {
    const auto severity = logging::extract<std::int32_t>(kSeverity, values);
    return severity && *severity >= Level::Debug;
  });
}

std::u16string Logger::GetLogFilePath() const {
  if (!impl_->sink) return {};
  // Read under the backend lock, as a record written on another thread may open or rotate the
  // file.
  const auto path = impl_->sink->locked_backend()->get_current_file_name();
  if (path.empty()) return {};
  return pv::platform::ToWindowsPath(std::filesystem::path(path.string()));
}

void Logger::Write(std::int32_t level, Compose compose, const void* context) {
  // An empty record means the core filter rejected the level; returning here is what keeps compose
  // from running for filtered records.
  auto record = impl_->source.open_record(logging::keywords::severity = level);
  if (!record) return;
  std::string text;
  // If compose throws, the opened record is dropped without being pushed and the exception leaves
  // Write.
  compose(context, text);
  logging::record_ostream stream(record);
  stream << text;
  stream.flush();
  impl_->source.push_record(std::move(record));
}

}  // namespace Log
