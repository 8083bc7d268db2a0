/*
 * Tests ServiceWrapper's start, stop and running check against a simulated service table under a
 * virtual clock, so polling waits are measured in exact virtual milliseconds. Each test adds a
 * "PvCompanion" service with a chosen state and timing, drives it through a wrapper, and reads the
 * table entry back to check its state and start type. The tests pin the pacing of status polls and
 * the switch to automatic start made when the wrapper acts. They also fix which exception type
 * each failure throws.
 */
#include "Support/src/utilities-lib/service_wrapper.h"

#include <string>

#include <gtest/gtest.h>

#include "Support/src/utilities-lib/service_errors.h"
#include "platform/advapi32/services_provision.h"
#include "platform/include/kernel32.h"
#include "platform/include/winerror.h"
#include "platform/machine/clock.h"
#include "platform/provision/testing/provisioned_machine.h"

namespace WindowsSystemWrapers {
namespace {

namespace clock = pv::platform::clock;
using pv::platform::services::Service;

class ServiceWrapperTest : public pv::testing::ProvisionedMachineTest {
 protected:
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    clock::UseVirtualClock(true);
  }
  void TearDown() override { clock::UseVirtualClock(false); }

  // A demand-start service "PvCompanion" in `state`, with its other behaviour as given.
  Service Companion(DWORD state) {
    // Only name, display name and state are set; everything else keeps Service's defaults, which
    // the start-type checks below show to be demand start.
    Service service;
    service.name = "PvCompanion";
    service.display_name = "Parvantel companion";
    service.state = state;
    return service;
  }
  // Adds the service to the table stored under the machine root.
  void Add(const Service& service) { pv::platform::AddService(MachineRoot(), service); }

  Service Read() {
    Service found;
    pv::platform::services::Transact(MachineRoot(), [&](std::vector<Service>& table) {
      // Find is dereferenced unchecked, so the service must already be in the table.
      found = *pv::platform::services::Find(table, "PvCompanion");
      return false;
    });
    return found;
  }

  // Virtual milliseconds `body` takes.
  template <typename Body>
  DWORD Duration(Body body) {
    // GetTickCount reads the virtual clock, so the result counts only simulated waits.
    const DWORD start = GetTickCount();
    body();
    return GetTickCount() - start;
  }
};

TEST_F(ServiceWrapperTest, StopsARunningServiceAndStartsItAgain) {
  Add(Companion(SERVICE_RUNNING));
  ServiceWrapper wrapper(u"pvcompanion");  // service names are found without regard to case
  EXPECT_TRUE(wrapper.IsRunning());
  // Stopping a running service also sets its start type to automatic, as the table read shows.
  wrapper.Stop();
  EXPECT_FALSE(wrapper.IsRunning());
  EXPECT_EQ(Read().state, SERVICE_STOPPED);
  EXPECT_EQ(Read().start_type, SERVICE_AUTO_START);
  wrapper.Start();
  EXPECT_TRUE(wrapper.IsRunning());
}

TEST_F(ServiceWrapperTest, AServiceThatStopsWithinHalfASecondIsFoundStoppedAtTheFirstLook) {
  Service service = Companion(SERVICE_RUNNING);
  service.stop_ms = 300;
  Add(service);
  ServiceWrapper wrapper(u"PvCompanion");
  // The stop takes 300 ms and the first status poll comes after 500 ms, so a single poll finds it
  // stopped.
  EXPECT_EQ(Duration([&] { wrapper.Stop(); }), 500u);
}

TEST_F(ServiceWrapperTest, NothingToDoLeavesTheStartTypeAlone) {
  // The service already is, or is already heading, where asked, so each call returns at once and
  // the start type stays demand start.
  struct Case {
    DWORD state;
    bool stop;
  } cases[] = {
      {SERVICE_STOPPED, true},        {SERVICE_STOP_PENDING, true}, {SERVICE_RUNNING, false},
      {SERVICE_START_PENDING, false}, {SERVICE_PAUSED, false},
  };
  for (const auto& c : cases) {
    Add(Companion(c.state));
    ServiceWrapper wrapper(u"PvCompanion");
    EXPECT_EQ(Duration([&] { c.stop ? wrapper.Stop() : wrapper.Start(); }), 0u) << c.state;
    EXPECT_EQ(Read().start_type, SERVICE_DEMAND_START) << c.state;
  }
}

TEST_F(ServiceWrapperTest, AStartIsWaitedForAsLongAsTheCheckPointRises) {
  Service service = Companion(SERVICE_STOPPED);
  service.start_ms = 30000;  // ten times the wait hint, with the check point rising all along
  Add(service);
  ServiceWrapper wrapper(u"PvCompanion");
  // The wrapper keeps waiting past the hint while the check point advances, so the long start
  // completes.
  wrapper.Start();
  EXPECT_TRUE(wrapper.IsRunning());
}

TEST_F(ServiceWrapperTest, AHangingStartIsNotRunning) {
  Service service = Companion(SERVICE_STOPPED);
  // With the check point never moving, the start is abandoned and reported as ServiceCantStart.
  service.hangs = true;
  service.checkpoint_ms = 0;
  Add(service);
  ServiceWrapper wrapper(u"PvCompanion");
  EXPECT_THROW(wrapper.Start(), ServiceCantStart);
  EXPECT_EQ(Read().start_type, SERVICE_AUTO_START);  // set before the start, kept after the failure
}

TEST_F(ServiceWrapperTest, AHangingStopTimesOutAfterItsWaitHintInPacedPolls) {
  // Polls are a tenth of the wait hint, held between one and ten seconds, and the wait fails at
  // the first poll after more than the hint: 3000 polls each second and ends at 4000, 200000 polls
  // each 10000 and ends at 210000.
  struct Case {
    std::uint32_t waitHint;
    DWORD duration;  // the first poll at which more than the hint has passed
  } cases[] = {
      {0, 1000},            // polls every second, out at the first poll without progress
      {3000, 4000},         // a tenth of the hint is below a second
      {200000, 210000},     // a tenth of the hint is above ten seconds
  };
  for (const auto& c : cases) {
    Service service = Companion(SERVICE_STOP_PENDING);
    service.hangs = true;
    service.checkpoint_ms = 0;
    service.wait_hint_ms = c.waitHint;
    Add(service);
    ServiceWrapper wrapper(u"PvCompanion");
    const DWORD start = GetTickCount();
    try {
      // Start on a stop-pending service first waits for the stop to finish, and that wait is what
      // times out.
      wrapper.Start();
      ADD_FAILURE() << "no time-out for a wait hint of " << c.waitHint;
    } catch (const TimeoutWaitingForServiceToStop& error) {
      EXPECT_STREQ(error.what(), "Timeout Waiting For Service To Stop");
    }
    EXPECT_EQ(GetTickCount() - start, c.duration) << c.waitHint;
  }
}

TEST_F(ServiceWrapperTest, FailuresNameTheirStep) {
  // Every call opens the service first, so all three throw OpenServiceError carrying the system
  // error.
  ServiceWrapper missing(u"NoSuchService");
  try {
    missing.IsRunning();
    FAIL() << "no exception";
  } catch (const OpenServiceError& error) {
    EXPECT_STREQ(error.what(), "Open Service Error");
    EXPECT_EQ(error.LastError(), ERROR_SERVICE_DOES_NOT_EXIST);
  }
  EXPECT_THROW(missing.Stop(), OpenServiceError);
  EXPECT_THROW(missing.Start(), OpenServiceError);
}

TEST_F(ServiceWrapperTest, WithoutAdministratorRightsTheManagerCannotBeOpened) {
  pv::platform::MachineProfile profile;
  profile.elevated = false;
  Reprovision(profile);
  Add(Companion(SERVICE_RUNNING));
  ServiceWrapper wrapper(u"PvCompanion");
  try {
    wrapper.IsRunning();
    FAIL() << "no exception";
  } catch (const ServiceErrors& error) {
    EXPECT_STREQ(error.what(), "Cant Open SCManager");
    EXPECT_EQ(error.LastError(), ERROR_ACCESS_DENIED);
  }
}

}  // namespace
}  // namespace WindowsSystemWrapers
