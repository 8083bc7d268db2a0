/*
 * Exercises the automation types from the caller's side. It checks the BSTR memory layout,
 * including null versus empty strings, how VariantCopy and VariantClear own a copied BSTR or
 * interface reference, and the per-thread error information that GetErrorInfo hands over only
 * once. Tracked counts its live instances through an int the test owns, so the test can see
 * exactly when the last reference to an object is released and the object is destroyed.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/include/oleauto.h"
#include "platform/ole32/com_object.h"

namespace {

// Increments the caller's counter on construction and decrements it in the destructor, so the
// counter drops back to 0 only when the final Release deletes the object.
class Tracked : public pv::platform::com::ComObject<IUnknown> {
 public:
  explicit Tracked(int& live) : live_(live) { ++live_; }
  ~Tracked() override { --live_; }

 protected:
  // Answers no interface of its own; the tests only need its reference counting.
  bool Implements(REFIID) const override { return false; }

 private:
  int& live_;
};

TEST(Bstr, LengthPrefixTerminatorAndEmbeddedNuls) {
  BSTR text = SysAllocString(u"Installer updater");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 17u);
  std::uint32_t prefix = 0;
  // The four bytes just before the first character hold the length in bytes; memcpy reads them
  // without a typed, possibly unaligned load. 17 characters of 2 bytes each give 34.
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - 4, 4);
  EXPECT_EQ(prefix, 34u);  // bytes, not characters
  EXPECT_EQ(text[17], u'\0');
  SysFreeString(text);

  const char16_t with_nul[] = {u'a', u'\0', u'b'};
  // The source has no terminator, so SysAllocStringLen copies exactly 3 units and the embedded NUL
  // survives.
  BSTR counted = SysAllocStringLen(with_nul, 3);
  EXPECT_EQ(SysStringLen(counted), 3u);
  EXPECT_EQ(std::u16string(counted, 3), std::u16string(with_nul, 3));
  SysFreeString(counted);

  // A null source with length 4 yields 4 zeroed units plus the terminator, so reading 5 units sees
  // only zeros.
  BSTR zeroed = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(SysStringLen(zeroed), 4u);
  EXPECT_EQ(std::u16string(zeroed, 5), std::u16string(5, u'\0'));
  SysFreeString(zeroed);

  // A null source gives a null BSTR, its length reads as 0 and freeing it is allowed.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);  // an empty string is not a null BSTR
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
}

TEST(Variant, CopiesOwnTheirStringAndReference) {
  VARIANT original;
  VariantInit(&original);
  EXPECT_EQ(original.vt, VT_EMPTY);
  original.vt = VT_BSTR;
  original.bstrVal = SysAllocString(u"\\Helmsrode Tarnwick GmbH");

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &original), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, original.bstrVal);
  EXPECT_EQ(std::u16string(copy.bstrVal), u"\\Helmsrode Tarnwick GmbH");
  ASSERT_EQ(VariantClear(&original), S_OK);
  EXPECT_EQ(original.vt, VT_EMPTY);
  EXPECT_EQ(std::u16string(copy.bstrVal), u"\\Helmsrode Tarnwick GmbH");  // still its own

  int live = 0;
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_UNKNOWN;
  object.punkVal = new Tracked(live);
  // copy still holds a BSTR; VariantCopy clears the destination before copying and then AddRefs
  // the object, so releasing the original leaves live at 1.
  ASSERT_EQ(VariantCopy(&copy, &object), S_OK);  // clears the string copy first
  EXPECT_EQ(copy.punkVal, object.punkVal);
  ASSERT_EQ(VariantClear(&object), S_OK);
  EXPECT_EQ(live, 1);  // the copy's reference keeps it
  ASSERT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(live, 0);

  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 7;
  ASSERT_EQ(VariantCopy(&copy, &number), S_OK);
  EXPECT_EQ(copy.vt, VT_I4);
  EXPECT_EQ(copy.lVal, 7);

  VARIANT strange;
  VariantInit(&strange);
  // A type tag outside the set variant.cpp accepts.
  strange.vt = 0x0FFF;
  EXPECT_EQ(VariantClear(&strange), DISP_E_BADVARTYPE);
  EXPECT_EQ(strange.vt, 0x0FFF);
  // The source type is checked before the destination is cleared, so a refused copy leaves copy
  // holding its VT_I4.
  EXPECT_EQ(VariantCopy(&copy, &strange), DISP_E_BADVARTYPE);
  EXPECT_EQ(copy.vt, VT_I4);  // untouched
}

TEST(ErrorInfo, TheThreadHandsItsInformationOnOnce) {
  // A non-null preset shows that GetErrorInfo writes null when the thread has nothing to hand
  // over.
  IErrorInfo* info = reinterpret_cast<IErrorInfo*>(1);
  EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
  EXPECT_EQ(info, nullptr);

  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  ASSERT_EQ(create->SetDescription(const_cast<LPOLESTR>(u"The task is disabled.")), S_OK);
  IErrorInfo* error = nullptr;
  ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)), S_OK);
  create->Release();
  ASSERT_EQ(SetErrorInfo(0, error), S_OK);
  error->Release();  // the thread keeps its own reference

  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  BSTR description = nullptr;
  ASSERT_EQ(info->GetDescription(&description), S_OK);
  EXPECT_EQ(std::u16string(description), u"The task is disabled.");
  SysFreeString(description);
  // GetErrorInfo passes the thread's reference to the caller and empties the slot, so this Release
  // reaches 0 and the next call finds nothing.
  EXPECT_EQ(info->Release(), 0u);
  EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);  // taken
}

}  // namespace
