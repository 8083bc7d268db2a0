// The Windows Installer service on a 50 MB package: install time against plain extraction
// of the same cabinet with gcab, the largest gap between progress messages, and the time
// a cancel at half way takes to leave the machine as it was.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "platform/advapi32/registry_export.h"
#include "platform/advapi32/registry_provision.h"
#include "platform/include/msi.h"
#include "platform/kernel32/provision_processes.h"
#include "platform/machine/paths.h"
#include "platform/machine/provision.h"
#include "platform/machine/text.h"
#include "platform/msi/provision.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A fresh provisioned machine root per run.
class Machine {
 public:
  // The provisioning steps write into the new temporary root. PV_MACHINE_ROOT is set first so that
  // the installer code run later in this process works inside this root.
  Machine() {
    std::string pattern = (fs::temp_directory_path() / "pv-msi-bench-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    setenv("PV_MACHINE_ROOT", root_.c_str(), 1);
    pv::platform::ProvisionMachineFolders(root_);
    pv::platform::ProvisionRegistry(root_);
    pv::platform::ProvisionProcesses(root_, {});
    pv::platform::ProvisionInstallerDatabase(root_);
    pv::platform::ProvisionMsiexec(root_);
  }
  ~Machine() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

  // Builds a text snapshot of the machine: every path under the root's "c" folder, each regular
  // file with its size, sorted so that directory order does not matter, followed by the exported
  // registry. Two snapshots are equal only when files, sizes and registry all match.
  std::string State() const {
    std::string state;
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "c")) {
      files.push_back(entry.path().string() + (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : ""));
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) state += file + "\n";
    return state + pv::platform::ExportRegistry(root_);
  }

 private:
  fs::path root_;
};

// Shared between the benchmark and Handler, which is called with a pointer to it. The mutex guards
// every field while Handler runs.
struct Progress {
  std::mutex mutex;
  Clock::time_point started;
  std::vector<Clock::time_point> times;
  std::vector<unsigned long long> increments;
  unsigned long long total = 0;
  unsigned long long done = 0;
  bool cancel_at_half = false;
  std::optional<Clock::time_point> cancelled_at;
};

// The result 1 lets the install go on, and 2 asks it to cancel.
INT Handler(LPVOID context, UINT type, LPCWSTR text) {
  auto* progress = static_cast<Progress*>(context);
  // The message type is in the top byte of type. Only progress messages with text are looked at;
  // everything else is answered with 1.
  if ((type & 0xFF000000u) != INSTALLMESSAGE_PROGRESS || !text) return 1;
  const std::string fields = pv::platform::ToUtf8(text);
  std::lock_guard lock(progress->mutex);
  progress->times.push_back(Clock::now());
  // These patterns match the text of Actions::ResetProgress, with a forward direction, and of
  // Actions::Tick.
  static const std::regex reset("1: 0 2: (\\d+) 3: 0 4: 0 ");
  static const std::regex increment("1: 2 2: (\\d+) 3: 0 ");
  std::smatch match;
  // Only the first forward reset sets the total, so later resets do not change the halfway point.
  if (std::regex_match(fields, match, reset) && progress->total == 0) {
    progress->total = std::stoull(match[1]);
  } else if (std::regex_match(fields, match, increment)) {
    progress->increments.push_back(std::stoull(match[1]));
    progress->done += progress->increments.back();
  }
  // From the first message at or past half the total, every message answers cancel. The time of
  // the first such answer is kept for BM_CancelAtHalfAndRollBack.
  if (progress->cancel_at_half && progress->total && progress->done * 2 >= progress->total) {
    if (!progress->cancelled_at) progress->cancelled_at = Clock::now();
    return 2;  // IDCANCEL
  }
  return 1;
}

std::u16string PackagePath() { return pv::platform::ToWindowsPath(PV_BIG_PACKAGE); }

void BM_InstallBigPackage(benchmark::State& state) {
  // Each counter keeps the largest value seen over all iterations.
  double tick_share = 0, time_share = 0, first_share = 0, last_share = 0;
  for (auto _ : state) {
    // Setting up the machine and the UI handler is not timed. Only MsiInstallProductW is timed.
    state.PauseTiming();
    Machine machine;
    Progress progress;
    MsiSetExternalUIW(&Handler, 0x7FFF, &progress);
    state.ResumeTiming();
    const auto started = Clock::now();
    const UINT result = MsiInstallProductW(PackagePath().c_str(), nullptr);
    const auto ended = Clock::now();
    state.PauseTiming();
    if (result != ERROR_SUCCESS) state.SkipWithError(("install failed: " + std::to_string(result)).c_str());
    const double duration = std::chrono::duration<double>(ended - started).count();
    double largest_gap = 0;
    for (std::size_t i = 1; i < progress.times.size(); ++i) {
      largest_gap = std::max(largest_gap, std::chrono::duration<double>(progress.times[i] - progress.times[i - 1]).count());
    }
    // For example, a 0.4 s gap in a 10 s install gives 4.
    time_share = std::max(time_share, 100 * largest_gap / duration);
    if (!progress.times.empty()) {
      first_share = std::max(first_share, 100 * std::chrono::duration<double>(progress.times.front() - started).count() / duration);
      last_share = std::max(last_share, 100 * std::chrono::duration<double>(ended - progress.times.back()).count() / duration);
    }
    for (const auto increment : progress.increments) {
      // This is the share of all ticks carried by the largest single increment.
      tick_share = std::max(tick_share, 100.0 * increment / progress.total);
    }
    state.ResumeTiming();
  }
  state.counters["largest_progress_step_pct_of_ticks"] = tick_share;
  state.counters["largest_progress_gap_pct_of_time"] = time_share;
  state.counters["before_first_progress_pct_of_time"] = first_share;
  state.counters["after_last_progress_pct_of_time"] = last_share;
  // Both benchmarks report throughput against the same cabinet size, so their numbers can be
  // compared directly.
  state.SetBytesProcessed(state.iterations() * fs::file_size(PV_BIG_CABINET));
}
BENCHMARK(BM_InstallBigPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GcabExtractSameCabinet(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / "pv-msi-bench-gcab";
  // PV_BIG_CABINET is placed in the shell command as it is. gcab's exit status decides whether the
  // iteration fails.
  const std::string command = "gcab -x -C " + folder.string() + " " + std::string(PV_BIG_CABINET);
  for (auto _ : state) {
    state.PauseTiming();
    // The output folder is emptied before each extraction, and that work is not timed.
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("gcab failed");
  }
  fs::remove_all(folder);
  state.SetBytesProcessed(state.iterations() * fs::file_size(PV_BIG_CABINET));
}
BENCHMARK(BM_GcabExtractSameCabinet)->Unit(benchmark::kMillisecond)->Iterations(3);

// Manual time: from the cancel answer to the end of MsiInstallProductW, by which time the
// rollback has finished.
void BM_CancelAtHalfAndRollBack(benchmark::State& state) {
  // This stays 1 only if every iteration's snapshot after the cancel equals the one taken before
  // the install.
  int restored = 1;
  for (auto _ : state) {
    Machine machine;
    const auto before = machine.State();
    Progress progress;
    progress.cancel_at_half = true;
    MsiSetExternalUIW(&Handler, 0x7FFF, &progress);
    const UINT result = MsiInstallProductW(PackagePath().c_str(), nullptr);
    const auto ended = Clock::now();
    // The run counts only when the install ended with ERROR_INSTALL_USEREXIT and Handler actually
    // answered cancel. Otherwise the loop stops.
    if (result != ERROR_INSTALL_USEREXIT || !progress.cancelled_at) {
      state.SkipWithError(("the cancel did not end the install: " + std::to_string(result)).c_str());
      break;
    }
    // The time from the first cancel answer to the return, which includes the rollback, is
    // reported as the iteration's time.
    state.SetIterationTime(std::chrono::duration<double>(ended - *progress.cancelled_at).count());
    if (machine.State() != before) restored = 0;
  }
  state.counters["machine_as_it_was"] = restored;
}
BENCHMARK(BM_CancelAtHalfAndRollBack)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
