#pragma once

// A WMI client as the program writes one: COM in a single-threaded apartment, process
// security, the locator, ROOT\CIMV2, the proxy blanket, one query and one property of the
// first object found.

#include <string>

#include <gtest/gtest.h>

#include "platform/include/wbemcli.h"
#include "platform/machine/text.h"

namespace pv::testing {

struct WmiAnswer {
  HRESULT connect = S_OK;  // the first failure on the way to a connected namespace
  HRESULT query = S_OK;
  ULONG objects = 0;       // objects the first Next handed out (0 or 1)
  HRESULT get = S_OK;
  VARTYPE type = VT_EMPTY;
  std::u16string text;     // VT_BSTR's text
  LONG number = 0;         // VT_I4's value
};

inline HRESULT ConnectCimv2(IWbemServices** services) {
  CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                       EOAC_NONE, nullptr);
  IWbemLocator* locator = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(&locator));
  if (FAILED(hr)) return hr;
  const BSTR name = SysAllocString(u"ROOT\\CIMV2");
  hr = locator->ConnectServer(name, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services);
  SysFreeString(name);
  locator->Release();
  if (FAILED(hr)) return hr;
  hr = CoSetProxyBlanket(*services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(hr)) {
    (*services)->Release();
    *services = nullptr;
  }
  return hr;
}

inline WmiAnswer AskWmi(const std::string& query, const std::u16string& property) {
  WmiAnswer answer;
  EXPECT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  IWbemServices* services = nullptr;
  answer.connect = ConnectCimv2(&services);
  if (SUCCEEDED(answer.connect)) {
    const BSTR language = SysAllocString(u"WQL");
    const BSTR text = SysAllocString(pv::platform::ToUtf16(query).c_str());
    IEnumWbemClassObject* found = nullptr;
    answer.query = services->ExecQuery(language, text, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                       nullptr, &found);
    SysFreeString(language);
    SysFreeString(text);
    if (SUCCEEDED(answer.query)) {
      IWbemClassObject* object = nullptr;
      found->Next(WBEM_INFINITE, 1, &object, &answer.objects);
      if (answer.objects == 1) {
        VARIANT value;
        VariantInit(&value);
        answer.get = object->Get(property.c_str(), 0, &value, nullptr, nullptr);
        answer.type = value.vt;
        if (value.vt == VT_BSTR) answer.text.assign(value.bstrVal, SysStringLen(value.bstrVal));
        if (value.vt == VT_I4) answer.number = value.lVal;
        VariantClear(&value);
        object->Release();
      }
      found->Release();
    }
    services->Release();
  }
  CoUninitialize();
  return answer;
}

}  // namespace pv::testing
