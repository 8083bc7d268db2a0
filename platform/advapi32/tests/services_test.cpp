// Services through the Service Control Manager: the state machine on the virtual clock,
// waits paced by the wait hint as the installer's service control does them, and errors.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/advapi32/services_provision.h"
#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/machine/clock.h"
#include "platform/machine/profile.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace {

using pv::platform::services::Service;

// Each test gets a machine root with its folders and service table provisioned. It runs on the
// virtual clock, so tick differences can be compared exactly, and it shares one manager handle
// opened with full access. TearDown closes that handle and switches the real clock back on.
class Services : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    // Folders come first, then the service table, services.json, which Table reads back.
    pv::platform::ProvisionMachineFolders(MachineRoot());
    pv::platform::ProvisionServices(MachineRoot());
    pv::platform::clock::UseVirtualClock(true);
    manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    // An assert here stops the test before any body can use a null manager_.
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    CloseServiceHandle(manager_);
    pv::platform::clock::UseVirtualClock(false);
  }

  SC_HANDLE Open(const char16_t* name, DWORD access = SERVICE_ALL_ACCESS) {
    // This uses EXPECT rather than ASSERT, since gtest's fatal assertions need a function
    // returning void; on failure the last error is printed and the null handle is returned.
    SC_HANDLE service = OpenServiceW(manager_, name, access);
    EXPECT_NE(service, nullptr) << GetLastError();
    return service;
  }

  static SERVICE_STATUS_PROCESS Query(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    // The extended query must report 36 bytes needed, the size of SERVICE_STATUS_PROCESS, on every
    // successful call.
    EXPECT_TRUE(QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status,
                                     &needed));
    EXPECT_EQ(needed, 36u);
    return status;
  }

  // Waits while the service is in `pending`, as the installer does: polls every tenth of
  // the wait hint (1 to 10 s) and gives up when the check point has not risen for longer
  // than the hint. Returns whether it timed out.
  static bool WaitWhile(SC_HANDLE service, DWORD pending, SERVICE_STATUS_PROCESS& status) {
    // The reference tick and check point mark the last progress seen; the caller passes in the
    // status it has just queried, so the first poll compares against that.
    DWORD reference_tick = GetTickCount();
    DWORD reference_check_point = status.dwCheckPoint;
    while (status.dwCurrentState == pending) {
      // The pace is a tenth of the hint, held to 1 to 10 s: a 3000 ms hint gives 300, raised to
      // 1000; a 200000 ms hint gives 20000, cut to 10000.
      Sleep(std::clamp<DWORD>(status.dwWaitHint / 10, 1000, 10000));
      status = Query(service);
      // A rising check point restarts the timeout, so a long start that keeps reporting progress
      // is waited for until it leaves the pending state.
      if (status.dwCheckPoint > reference_check_point) {
        reference_tick = GetTickCount();
        reference_check_point = status.dwCheckPoint;
      } else if (GetTickCount() - reference_tick > status.dwWaitHint) {
        // A service that left the pending state on this last poll counts as finished, not timed
        // out.
        return status.dwCurrentState == pending;
      }
    }
    return false;
  }

  // Reads services.json as raw text, so a test can check what the manager persisted.
  std::string Table() const {
    std::stringstream text;
    text << std::ifstream(MachineRoot() / "services.json").rdbuf();
    return text.str();
  }

  // Opened with SC_MANAGER_ALL_ACCESS in SetUp, before any test changes the profile.
  SC_HANDLE manager_ = nullptr;
};

TEST_F(Services, WindowsInstallerStartsAndStopsOnTheMachineClock) {
  SC_HANDLE service = Open(u"MSISERVER");  // names are case-insensitive
  SERVICE_STATUS basic{};
  // The plain query fills the shorter SERVICE_STATUS; a fresh table has the installer stopped and
  // in its own process.
  ASSERT_TRUE(QueryServiceStatus(service, &basic));
  EXPECT_EQ(basic.dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(basic.dwServiceType, SERVICE_WIN32_OWN_PROCESS);

  // Only the start type changes; every other argument is SERVICE_NO_CHANGE or null, as
  // ChangeServiceConfigW requires.
  ASSERT_TRUE(ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
  // The change is already in the table, with SERVICE_AUTO_START stored as 2.
  EXPECT_NE(Table().find("\"startType\": 2"), std::string::npos);

  const ULONGLONG started = GetTickCount64();
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  SERVICE_STATUS_PROCESS status = Query(service);
  // Right after the start the service is pending, with check point 1, a 3000 ms hint and no
  // controls accepted yet.
  EXPECT_EQ(status.dwCurrentState, SERVICE_START_PENDING);
  EXPECT_EQ(status.dwCheckPoint, 1u);
  EXPECT_EQ(status.dwWaitHint, 3000u);
  EXPECT_EQ(status.dwControlsAccepted, 0u);
  // A second start is refused while the service is not stopped, and that includes while it is
  // pending.
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
  SERVICE_STATUS control{};
  // Stopping while it starts is refused as well, since no controls are accepted yet.
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &control));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_CANNOT_ACCEPT_CTRL);

  // With a 3000 ms hint WaitWhile polls every 1000 ms, and the service is running at the first
  // poll.
  EXPECT_FALSE(WaitWhile(service, SERVICE_START_PENDING, status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
  EXPECT_EQ(status.dwControlsAccepted, SERVICE_ACCEPT_STOP);
  EXPECT_EQ(GetTickCount64() - started, 1000u);  // one poll of a second
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);

  // The stop takes 400 ms: stopped at the query half a second later.
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &control));
  EXPECT_EQ(control.dwCurrentState, SERVICE_STOP_PENDING);
  Sleep(500);
  EXPECT_EQ(Query(service).dwCurrentState, SERVICE_STOPPED);
  // A stopped service refuses a further stop.
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &control));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);

  // Another handle, as another process would open one, sees the same service.
  SC_HANDLE other = Open(u"msiserver", SERVICE_QUERY_STATUS);
  EXPECT_EQ(Query(other).dwCurrentState, SERVICE_STOPPED);
  EXPECT_TRUE(CloseServiceHandle(other));
  EXPECT_TRUE(CloseServiceHandle(service));
  // A handle closed once is gone, so closing it again fails.
  EXPECT_FALSE(CloseServiceHandle(service));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Services, AHangingStopTimesOutOneWaitHintAfterTheLastProgress) {
  // This service is placed in the table already stopping and never finishes.
  Service hanging;
  hanging.name = "PDF Parvantel 9 Update Service";
  hanging.state = SERVICE_STOP_PENDING;
  hanging.hangs = true;
  hanging.checkpoint_ms = 0;  // the check point never rises
  hanging.wait_hint_ms = 5000;
  pv::platform::AddService(MachineRoot(), hanging);

  SC_HANDLE service = Open(u"PDF Parvantel 9 Update Service");
  SERVICE_STATUS_PROCESS status = Query(service);
  const DWORD start = GetTickCount();
  // The wait times out and returns true, since the service is still pending when it gives up.
  EXPECT_TRUE(WaitWhile(service, SERVICE_STOP_PENDING, status));
  EXPECT_EQ(GetTickCount() - start, 6000u);  // six polls of a second: the sixth is past the hint
  // The check point stays at its starting value of 1 through every poll.
  EXPECT_EQ(status.dwCheckPoint, 1u);
  // A service that is still stopping counts as not stopped, so a start is refused.
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
  CloseServiceHandle(service);
}

TEST_F(Services, ASlowStartIsWaitedForWhileItsCheckPointRises) {
  Service slow;
  slow.name = "PDF Parvantel 9";
  slow.start_ms = 60000;  // much longer than its hint ...
  slow.wait_hint_ms = 2000;
  slow.checkpoint_ms = 1500;  // ... but it keeps reporting progress
  pv::platform::AddService(MachineRoot(), slow);
  SC_HANDLE service = Open(u"PDF Parvantel 9");
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  SERVICE_STATUS_PROCESS status = Query(service);
  // The 2000 ms hint gives 1000 ms polls. The check point rises every 1500 ms, so each poll or the
  // next finds it higher, and the time since the last rise stays within the hint until the start
  // completes.
  EXPECT_FALSE(WaitWhile(service, SERVICE_START_PENDING, status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);

  // The same start with a frozen check point is given up after the hint.
  slow.checkpoint_ms = 0;
  // Adding the record again under the same name, with the state stopped, lets the still-open
  // handle start it once more, this time without progress.
  slow.state = SERVICE_STOPPED;
  pv::platform::AddService(MachineRoot(), slow);
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  status = Query(service);
  // Without rises the wait gives up a little after 2000 ms, long before the 60 s start could
  // finish.
  EXPECT_TRUE(WaitWhile(service, SERVICE_START_PENDING, status));
  CloseServiceHandle(service);
}

TEST_F(Services, Refusals) {
  // This handle may only query status, so every call that needs another right is refused.
  SC_HANDLE query_only = Open(u"msiserver", SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  SERVICE_STATUS_PROCESS record{};
  DWORD needed = 0;
  Service disabled;
  disabled.name = "Disabled One";
  disabled.start_type = SERVICE_DISABLED;
  pv::platform::AddService(MachineRoot(), disabled);
  SC_HANDLE disabled_service = Open(u"disabled one");

  // Each call fails with its own last error, read right after it.
  const auto refused = [](const char* what, bool succeeded, DWORD error) {
    // The lambda's arguments, including the call, are evaluated before its body runs, so this
    // reads the error that call set.
    const DWORD last_error = GetLastError();
    EXPECT_FALSE(succeeded) << what;
    EXPECT_EQ(last_error, error) << what;
  };
  refused("unknown service", OpenServiceW(manager_, u"NoSuchService", SERVICE_QUERY_STATUS) != nullptr,
          ERROR_SERVICE_DOES_NOT_EXIST);
  // A service handle is passed where a manager handle belongs.
  refused("not a manager", OpenServiceW(query_only, u"msiserver", SERVICE_QUERY_STATUS) != nullptr,
          ERROR_INVALID_HANDLE);
  // Any named machine other than this one is unreachable.
  refused("other machine", OpenSCManagerW(u"\\\\OTHER", nullptr, SC_MANAGER_CONNECT) != nullptr,
          RPC_S_SERVER_UNAVAILABLE);
  refused("start without the right", StartServiceW(query_only, 0, nullptr) != FALSE, ERROR_ACCESS_DENIED);
  refused("stop without the right", ControlService(query_only, SERVICE_CONTROL_STOP, &status) != FALSE,
          ERROR_ACCESS_DENIED);
  refused("configure without the right",
          ChangeServiceConfigW(query_only, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr) != FALSE,
          ERROR_ACCESS_DENIED);
  refused("manager handle as service", QueryServiceStatus(manager_, &status) != FALSE, ERROR_INVALID_HANDLE);
  // The buffer is one byte short of the 36-byte record; the needed size is still reported.
  refused(
      "record too small",
      QueryServiceStatusEx(query_only, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&record), 35, &needed) != FALSE,
      ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, 36u);
  // Only SC_STATUS_PROCESS_INFO, level 0, is known.
  refused("unknown level",
          QueryServiceStatusEx(query_only, static_cast<SC_STATUS_TYPE>(1), reinterpret_cast<LPBYTE>(&record), 36,
                               &needed) != FALSE,
          ERROR_INVALID_LEVEL);
  refused("disabled", StartServiceW(disabled_service, 0, nullptr) != FALSE, ERROR_SERVICE_DISABLED);
  // A binary path is a setting other than the start type, which is the only one that may change.
  refused("unmodelled setting",
          ChangeServiceConfigW(disabled_service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, u"C:\\x.exe",
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != FALSE,
          ERROR_INVALID_PARAMETER);
  // 7 is none of the start types.
  refused("not a start type",
          ChangeServiceConfigW(disabled_service, SERVICE_NO_CHANGE, 7, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr) != FALSE,
          ERROR_INVALID_PARAMETER);
  // Any control other than SERVICE_CONTROL_STOP is refused.
  refused("pause control", ControlService(disabled_service, 2, &status) != FALSE, ERROR_INVALID_SERVICE_CONTROL);
  CloseServiceHandle(query_only);
  CloseServiceHandle(disabled_service);
}

TEST_F(Services, WithoutAdministratorRightsOnlyQueriesOpen) {
  // Saving the profile unelevated limits the opens that follow to querying; the fixture's manager_
  // was opened before this.
  auto profile = pv::platform::LoadProfile(MachineRoot());
  profile.elevated = false;
  pv::platform::SaveProfile(MachineRoot(), profile);

  EXPECT_EQ(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Connecting alone is allowed, and through that handle a service opens for querying status but
  // not with full access.
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(OpenServiceW(manager, u"msiserver", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  SC_HANDLE service = OpenServiceW(manager, u"msiserver", SERVICE_QUERY_STATUS);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(Query(service).dwCurrentState, SERVICE_STOPPED);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

TEST_F(Services, AnotherProcessSharesTheTable) {
  // The child opens its own manager and starts the installer; the parent then sees the result
  // through the same service table.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = OpenServiceW(manager, u"msiserver", SERVICE_ALL_ACCESS);
    ::_exit(service != nullptr && StartServiceW(service, 0, nullptr) ? 0 : 1);
  }
  int status = 0;
  // The child's exit code says whether its open and its start succeeded.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  SC_HANDLE service = Open(u"msiserver");
  // Started by the child, the service is still pending here and running one second later.
  EXPECT_EQ(Query(service).dwCurrentState, SERVICE_START_PENDING);
  Sleep(1000);
  EXPECT_EQ(Query(service).dwCurrentState, SERVICE_RUNNING);
  CloseServiceHandle(service);
}

// A machine root with folders but no service table has no manager to reach.
TEST(ServicesUnprovisioned, TheManagerCannotBeReached) {
  pv::testing::TempMachineRoot root;
  pv::platform::ProvisionMachineFolders(root.Path());
  EXPECT_EQ(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
}

}  // namespace
