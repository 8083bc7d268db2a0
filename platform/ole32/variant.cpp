// VARIANTs: what they own (a BSTR, an interface reference) and how copies share it.

#include "platform/include/oleauto.h"

namespace {

// The only tags VariantClear and VariantCopy accept. Any other tag gets DISP_E_BADVARTYPE with
// nothing changed; of these, only VT_BSTR and VT_UNKNOWN hold something to free or release.
bool IsKnownType(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_BSTR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_UI4:
      return true;
    default:
      return false;
  }
}

}  // namespace

void VariantInit(VARIANT* variant) {
  if (variant == nullptr) return;
  variant->vt = VT_EMPTY;
  variant->wReserved1 = variant->wReserved2 = variant->wReserved3 = 0;
  // Zeroes the value through its 64-bit member, so no pointer from an earlier type is left behind.
  variant->llVal = 0;
}

HRESULT VariantClear(VARIANT* variant) {
  if (variant == nullptr) return E_INVALIDARG;
  // Checked before anything is freed, so a variant with an unknown tag keeps its contents and tag.
  if (!IsKnownType(variant->vt)) return DISP_E_BADVARTYPE;
  if (variant->vt == VT_BSTR) SysFreeString(variant->bstrVal);
  if (variant->vt == VT_UNKNOWN && variant->punkVal != nullptr) variant->punkVal->Release();
  VariantInit(variant);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;
  // Returning before VariantClear keeps a self-copy from freeing the very BSTR or reference it
  // would copy.
  if (destination == source) return S_OK;
  const HRESULT cleared = VariantClear(destination);
  if (FAILED(cleared)) return cleared;
  // Starts as a bitwise copy. If duplicating the BSTR fails, the destination has already been
  // cleared and stays VT_EMPTY.
  VARIANT copy = *source;
  if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
    copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
  }
  // The destination gets its own reference, so clearing the source leaves the object alive.
  if (source->vt == VT_UNKNOWN && source->punkVal != nullptr) source->punkVal->AddRef();
  *destination = copy;
  return S_OK;
}
