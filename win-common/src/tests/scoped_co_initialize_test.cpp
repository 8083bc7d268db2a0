#include "win-common/src/scoped_co_initialize.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/include/ole32.h"

namespace {

// The apartment a thread is in, learnt without changing it: asking for the
// multithreaded model is refused in a single-threaded apartment and counts otherwise.
enum class Apartment { None, SingleThreaded, Multithreaded };

Apartment CurrentApartment() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (result == RPC_E_CHANGED_MODE) return Apartment::SingleThreaded;
  CoUninitialize();
  return result == S_OK ? Apartment::None : Apartment::Multithreaded;
}

template <typename Body>
void OnFreshThread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST(ScopedCoInitializeTest, AFreshThreadIsInitialisedForTheScopeOnly) {
  OnFreshThread([] {
    {
      ScopedCoInitialize guard(COINIT_APARTMENTTHREADED);
      EXPECT_EQ(CurrentApartment(), Apartment::SingleThreaded);
    }
    EXPECT_EQ(CurrentApartment(), Apartment::None);
  });
}

TEST(ScopedCoInitializeTest, NestedGuardsBalanceTheirInitialisations) {
  OnFreshThread([] {
    {
      ScopedCoInitialize outer(COINIT_APARTMENTTHREADED);
      {
        ScopedCoInitialize inner(COINIT_APARTMENTTHREADED);
      }
      EXPECT_EQ(CurrentApartment(), Apartment::SingleThreaded);
    }
    EXPECT_EQ(CurrentApartment(), Apartment::None);
  });
}

TEST(ScopedCoInitializeTest, AMultithreadedThreadIsLeftAsItWas) {
  OnFreshThread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      ScopedCoInitialize guard(COINIT_APARTMENTTHREADED);
    }
    // The thread's own initialisation is still the only one: one balance leaves COM.
    EXPECT_EQ(CurrentApartment(), Apartment::Multithreaded);
    CoUninitialize();
    EXPECT_EQ(CurrentApartment(), Apartment::None);
  });
}

}  // namespace
