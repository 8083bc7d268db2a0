/*
 * Tests the per-thread apartment count and CoCreateInstance against a class registered in the
 * class table. Apartment state is thread_local, so each test body runs on a new thread that starts
 * with a count of zero. A Counter built on ComObject tracks its live instances, letting the tests
 * check that every object is destroyed. That includes objects made by calls that fail.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/include/ole32.h"
#include "platform/ole32/class_table.h"
#include "platform/ole32/com_object.h"

namespace {

// Runs `body` on a thread of its own, so that every test starts outside any apartment.
template <typename Body>
void OnFreshThread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST(Apartments, CountsPerThreadAndRefusesTheOtherModel) {
  OnFreshThread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);  // counts nothing
    OnFreshThread([] {  // another thread has no apartment yet
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      CoUninitialize();
    });
    CoUninitialize();
    // The thread still holds one of its two apartment-threaded calls, so a request for the other
    // model is refused.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);  // one call still open
    CoUninitialize();
    // Left: the thread may enter the other model now.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // OleInitialize asks for the apartment-threaded model, which conflicts with the open
    // multithreaded one.
    EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE);
    CoUninitialize();
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    OleUninitialize();
    // A non-null reserved pointer is refused before any counting, so no CoUninitialize follows.
    EXPECT_EQ(CoInitializeEx(reinterpret_cast<void*>(1), COINIT_APARTMENTTHREADED), E_INVALIDARG);
  });
}

const CLSID kCounterClass = {0x6C1B2F4E, 0x1D2A, 0x4F3B, {0x9E, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
// The IID differs from the CLSID only in Data1, so passing the CLSID as an IID reaches the factory
// but finds no interface.
const IID kICounter = {0x6C1B2F4F, 0x1D2A, 0x4F3B, {0x9E, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};

struct ICounter : IUnknown {
  virtual int Next() = 0;
};

int live_counters = 0;

class Counter : public pv::platform::com::ComObject<ICounter> {
 public:
  Counter() { ++live_counters; }
  ~Counter() override { --live_counters; }
  int Next() override { return ++value_; }

 protected:
  bool Implements(REFIID iid) const override { return iid == kICounter; }

 private:
  int value_ = 0;
};

// Static construction registers the class before any test runs.
const pv::platform::com::InprocClassRegistration counter_class(kCounterClass, [](REFIID iid, void** object) {
  auto* counter = new Counter;
  // QueryInterface adds the caller's reference before the factory drops its own. On success one
  // reference is left; on failure the Counter is destroyed at once.
  const HRESULT hr = counter->QueryInterface(iid, object);
  counter->Release();
  return hr;
});

TEST(CoCreateInstance, FindsRegisteredClassesInAnApartment) {
  OnFreshThread([] {
    // A non-null sentinel shows that a failing call writes null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, kICounter, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);

    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ICounter* counter = nullptr;
    ASSERT_EQ(
        CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, kICounter, reinterpret_cast<void**>(&counter)),
        S_OK);
    EXPECT_EQ(counter->Next(), 1);
    EXPECT_EQ(counter->Next(), 2);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // QueryInterface added a second reference, so releasing the IUnknown leaves 1 and the next
    // Release destroys the object.
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(counter->Release(), 0u);
    EXPECT_EQ(live_counters, 0);

    // CLSCTX_ALL includes the in-process bit, so the last case runs the factory and fails inside
    // QueryInterface.
    struct {
      CLSID clsid;
      IUnknown* outer;
      DWORD context;
      IID iid;
      HRESULT expected;
    } const cases[] = {
        {GUID_NULL, nullptr, CLSCTX_INPROC_SERVER, kICounter, REGDB_E_CLASSNOTREG},
        {kCounterClass, nullptr, CLSCTX_LOCAL_SERVER, kICounter, REGDB_E_CLASSNOTREG},
        {kCounterClass, unknown, CLSCTX_INPROC_SERVER, kICounter, CLASS_E_NOAGGREGATION},
        {kCounterClass, nullptr, CLSCTX_ALL, kCounterClass, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
      object = reinterpret_cast<void*>(1);
      EXPECT_EQ(CoCreateInstance(c.clsid, c.outer, c.context, c.iid, &object), c.expected);
      EXPECT_EQ(object, nullptr);
    }
    // Checks that no failing case leaked a Counter, including the one whose factory ran.
    EXPECT_EQ(live_counters, 0);
    CoUninitialize();
  });
}

}  // namespace
