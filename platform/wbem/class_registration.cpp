// WMI's CLSID and interface identifiers, and the locator's entry in the class table: a
// program that names any of them links WMI and can create the locator.

#include "platform/include/wbemcli.h"
#include "platform/ole32/class_table.h"
#include "platform/wbem/wbem_objects.h"

const CLSID CLSID_WbemLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IWbemLocator = {0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IWbemServices = {0x9556DC99, 0x828C, 0x11CF, {0xA3, 0x7E, 0x00, 0xAA, 0x00, 0x32, 0x40, 0xC7}};
const IID IID_IEnumWbemClassObject = {0x027947E1, 0xD731, 0x11CE, {0xA3, 0x57, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const IID IID_IWbemClassObject = {0xDC12A681, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

namespace {

const pv::platform::com::InprocClassRegistration wbem_locator_class(CLSID_WbemLocator, [](REFIID iid, void** object) {
  IWbemLocator* locator = pv::platform::wbem::NewLocator();
  const HRESULT hr = locator->QueryInterface(iid, object);
  locator->Release();
  return hr;
});

}  // namespace
