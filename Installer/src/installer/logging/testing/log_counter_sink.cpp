/*
 * Test helpers: a Boost.Log sink that passes warning, error and fatal records to
 * pv::testing::LogCounter, fixed process facts, and a scoped logger that swaps itself into
 * Logger::Instance().
 */
#include "Installer/src/installer/logging/testing/log_counter_sink.h"

#include <string>

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>

#include "tests/support/log_counter.h"

namespace Log::Testing {
namespace {

namespace logging = boost::log;

class CounterBackend : public logging::sinks::basic_sink_backend<logging::sinks::synchronized_feeding> {
 public:
  void consume(const logging::record_view& record) {
    const auto severity = logging::extract<std::int32_t>("Severity", record);
    // Info and below, and off-scale levels such as 7, are ignored; only Warning, Error and Fatal
    // map to a counter kind.
    if (!severity || *severity < Level::Warning || *severity > Level::Fatal) return;
    const auto message = logging::extract<std::string>("Message", record);
    const auto kind = *severity == Level::Warning ? pv::testing::LogSeverity::Warning
                      : *severity == Level::Error ? pv::testing::LogSeverity::Error
                                                  : pv::testing::LogSeverity::Fatal;
    pv::testing::LogCounter::Instance().Record(kind, message ? *message : std::string());
  }
};

using CounterSink = logging::sinks::synchronous_sink<CounterBackend>;

}  // namespace

LogCounterSink::LogCounterSink() {
  auto sink = boost::make_shared<CounterSink>();
  logging::core::get()->add_sink(sink);
  // The shared_ptr owns no pointer, only a deleter holding the sink; destroying sink_ runs it and
  // removes the sink from the core.
  sink_ = std::shared_ptr<void>(nullptr, [sink](void*) { logging::core::get()->remove_sink(sink); });
}

LogCounterSink::~LogCounterSink() = default;

ProcessFacts FixedProcessFacts() {
  ProcessFacts facts;
  facts.executablePath = u"C:\\Downloads\\setup.exe";
  facts.processId = 4242;
  facts.currentThreadId = [] { return std::uint32_t{0x1a2c}; };
  facts.localTime = [] { return LocalTime{2026, 1, 31, 14, 5, 9}; };
  return facts;
}

ScopedTestLogger::ScopedTestLogger(const std::u16string& folder, std::int32_t level, const ProcessFacts& process)
    : logger_(std::make_shared<Logger>(folder, level, 20971520, 50, process)),
      previous_(std::exchange(Logger::Instance(), logger_)) {}

ScopedTestLogger::~ScopedTestLogger() { Logger::Instance() = previous_; }

}  // namespace Log::Testing
