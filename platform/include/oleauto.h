#pragma once

// oleaut32: automation strings (BSTR), VARIANTs and the thread's error information.

#include "platform/include/ole32.h"

// ---- BSTR
// UTF-16 text with its byte length in the four bytes before the first character and a
// NUL after the last; a null BSTR is the empty string.
using BSTR = char16_t*;

BSTR SysAllocString(LPCOLESTR text);
// `length` characters from `text` (or zeroed characters when `text` is null).
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
// Characters, without the NUL; 0 for a null BSTR.
UINT SysStringLen(BSTR text);

// ---- VARIANT
using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_UI4 = 19;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    SHORT iVal;
    ULONG ulVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    LONGLONG llVal;  // sizes the union as Windows' does
  };
};

void VariantInit(VARIANT* variant);
// Frees what the VARIANT owns (its BSTR, its reference) and leaves it VT_EMPTY. A type this
// runtime does not know gives DISP_E_BADVARTYPE and leaves the VARIANT as it was.
HRESULT VariantClear(VARIANT* variant);
// Clears `destination`, then copies `source` into it: a new BSTR, an added reference.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

// ---- automation objects
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// An automation object. The port has no late binding (no type information, no Invoke):
// callers ask a dispatch object for the dual interface they know and call that.
struct IDispatch : IUnknown {};

// ---- error information
// The description a failing call leaves for its caller on the calling thread.
inline constexpr IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xA7, 0x9C}};
inline constexpr IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xA7, 0x9C}};

struct IErrorInfo : IUnknown {
  // A new BSTR the caller frees (null when no description was set).
  virtual HRESULT GetDescription(BSTR* description) = 0;
};

struct ICreateErrorInfo : IUnknown {
  virtual HRESULT SetDescription(LPOLESTR description) = 0;
};

HRESULT CreateErrorInfo(ICreateErrorInfo** error_info);
// Replaces the thread's error information (null clears it); the thread holds a reference.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* error_info);
// Hands the thread's error information to the caller and clears it: S_FALSE with null
// when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** error_info);
