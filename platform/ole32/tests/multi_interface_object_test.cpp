/*
 * Tests that a MultiInterfaceObject built from Exposes entries answers QueryInterface for every
 * listed IID, including the extra IID_IDispatch listed for ISecond. It must give one IUnknown
 * identity whichever interface is asked, and keep a single reference count across all interfaces.
 * Both records its own destruction through a flag the test reads, so the test can check that
 * deletion waits for the last of five releases.
 */
#include <gtest/gtest.h>

#include "platform/include/oleauto.h"
#include "platform/ole32/multi_interface_object.h"

namespace pv::platform::com {
namespace {

// IIDs used only by this test; any two distinct values serve.
constexpr IID IID_IFirst = {0x11111111, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr IID IID_ISecond = {0x22222222, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 2}};

struct IFirst : IUnknown {
  virtual int First() = 0;
};
struct ISecond : IDispatch {
  virtual int Second() = 0;
};

// ISecond's entry also lists IID_IDispatch, so a query for IDispatch returns the ISecond pointer,
// since ISecond derives from IDispatch.
class Both final : public MultiInterfaceObject<Exposes<IFirst, IID_IFirst>, Exposes<ISecond, IID_ISecond, IID_IDispatch>> {
 public:
  explicit Both(bool* deleted) : deleted_(deleted) {}
  ~Both() override { *deleted_ = true; }
  int First() override { return 1; }
  int Second() override { return 2; }

 private:
  bool* deleted_;
};

TEST(MultiInterfaceObjectTest, AnswersEachInterfaceWithOneIdentityAndOneCount) {
  bool deleted = false;
  auto* object = new Both(&deleted);
  // The new object starts with one reference, the creator's, used here through first.
  IFirst* first = object;

  ISecond* second = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_ISecond, reinterpret_cast<void**>(&second)), S_OK);
  EXPECT_EQ(second->Second(), 2);
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  EXPECT_EQ(static_cast<void*>(dispatch), static_cast<void*>(second));

  IUnknown* from_first = nullptr;
  IUnknown* from_second = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&from_first)), S_OK);
  ASSERT_EQ(second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&from_second)), S_OK);
  // Queries for IUnknown through different interfaces must return the same pointer, the object's
  // identity.
  EXPECT_EQ(from_first, from_second);

  // The non-null preset shows that a failed query writes null to the out pointer.
  void* none = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(second->QueryInterface(IID_IErrorInfo, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // A null out pointer is refused with E_POINTER before any lookup.
  EXPECT_EQ(second->QueryInterface(IID_IFirst, nullptr), E_POINTER);

  // Five references: the creator's and four handed out above.
  for (IUnknown* reference : {static_cast<IUnknown*>(dispatch), from_first, from_second,
                              static_cast<IUnknown*>(second)}) {
    reference->Release();
  }
  EXPECT_FALSE(deleted);
  // Release returns the remaining count, so 0 here means this was the last reference and the
  // object deleted itself.
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace pv::platform::com
