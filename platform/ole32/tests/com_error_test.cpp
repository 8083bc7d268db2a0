/*
 * Checks how _com_error turns an HRESULT into message text, and how it shares an IErrorInfo
 * reference across copies. Message text comes from system texts, from an IDispatch error number
 * for a range of interface codes, or from a hexadecimal fallback. MakeErrorInfo builds an error
 * object with a description and returns the one reference the caller then owns.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/include/comdef.h"

namespace {

// The ICreateErrorInfo reference is released only after QueryInterface has added the IErrorInfo
// reference, so the object stays alive with exactly one reference, the caller's.
IErrorInfo* MakeErrorInfo(const char16_t* description) {
  ICreateErrorInfo* create = nullptr;
  EXPECT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(const_cast<LPOLESTR>(description));
  IErrorInfo* info = nullptr;
  EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  create->Release();
  return info;
}

TEST(ComError, MessagesOfHresults) {
  // Interface codes from 0x0201 up read as "IDispatch error #" plus the code less 0x200: 0x0201
  // gives 1 and 0xFFFF gives 65023. 0x0200 itself, other facilities and success codes fall back to
  // the hexadecimal form.
  struct {
    HRESULT hr;
    std::u16string message;
  } const cases[] = {
      {E_FAIL, u"Unspecified error"},
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified."},
      {RPC_E_CHANGED_MODE, u"Cannot change thread mode after it is set."},
      {static_cast<HRESULT>(0x80040201), u"IDispatch error #1"},
      {static_cast<HRESULT>(0x8004FFFF), u"IDispatch error #65023"},
      {static_cast<HRESULT>(0x80040200), u"Unknown error 0x80040200"},
      {static_cast<HRESULT>(0x80050000), u"Unknown error 0x80050000"},
      {static_cast<HRESULT>(0x1234), u"Unknown error 0x1234"},
  };
  for (const auto& c : cases) {
    const _com_error error(c.hr);
    EXPECT_EQ(error.Error(), c.hr);
    EXPECT_EQ(std::u16string(error.ErrorMessage()), c.message);
    // Comparing pointers shows each call returns the same buffer, built once.
    EXPECT_EQ(error.ErrorMessage(), error.ErrorMessage());  // made once
    EXPECT_EQ(error.ErrorInfo(), nullptr);
    EXPECT_EQ(error.Description().length(), 0u);
  }
}

TEST(ComError, CarriesItsErrorInformationThroughCopies) {
  IErrorInfo* info = MakeErrorInfo(u"Folder name differs in case");
  _com_error copy(S_OK);
  {
    // The constructor takes over the reference without AddRef. Assignment adds one for copy, and
    // destroying original drops one. ErrorInfo then adds one, so this Release leaves 1, copy's
    // own.
    const _com_error original(E_ACCESSDENIED, info);  // takes the reference over
    copy = original;
  }
  EXPECT_EQ(copy.Error(), E_ACCESSDENIED);
  EXPECT_EQ(std::u16string(copy.Description()), u"Folder name differs in case");
  EXPECT_EQ(std::u16string(copy.ErrorMessage()), u"Access is denied.");
  IErrorInfo* held = copy.ErrorInfo();
  ASSERT_EQ(held, info);
  EXPECT_EQ(held->Release(), 1u);  // only the copy holds it now

  try {
    // _com_issue_error must throw a _com_error carrying the code; FAIL catches a return without
    // throwing.
    _com_issue_error(E_OUTOFMEMORY);
    FAIL();
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_OUTOFMEMORY);
  }
}

}  // namespace
