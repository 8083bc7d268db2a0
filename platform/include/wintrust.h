#pragma once

// wintrust: Authenticode verification of a file (WinVerifyTrust with the generic verify
// action and kept state) and the helpers that read the signer's certificates from that
// state. Packages (.msi) carry Authenticode signatures; our own executables carry an
// appended signature (platform/signature) and are checked through the same call.

#include "platform/include/win_types.h"
#include "platform/include/wincrypt.h"

// {00AAC56B-CD44-11D0-8CC2-00C04FC295EE}: verify a file's signature and its chain.
inline constexpr GUID WINTRUST_ACTION_GENERIC_VERIFY_V2 = {
    0x00AAC56B, 0xCD44, 0x11D0, {0x8C, 0xC2, 0x00, 0xC0, 0x4F, 0xC2, 0x95, 0xEE}};

struct WINTRUST_FILE_INFO {
  DWORD cbStruct;         // 16 in the callers' layout; at least that
  LPCWSTR pcwszFilePath;  // Windows path of the file
  HANDLE hFile;           // must be null: the file is opened by its path
  GUID* pgKnownSubject;   // must be null: the file's form is found from its content
};

inline constexpr DWORD WTD_UI_NONE = 2;
inline constexpr DWORD WTD_REVOKE_NONE = 0;
inline constexpr DWORD WTD_CHOICE_FILE = 1;
inline constexpr DWORD WTD_STATEACTION_VERIFY = 1;
inline constexpr DWORD WTD_STATEACTION_CLOSE = 2;

// The trust data up to, without, the signature settings (cbStruct 48 in the callers'
// layout; at least that).
struct WINTRUST_DATA {
  DWORD cbStruct;
  LPVOID pPolicyCallbackData;  // must be null
  LPVOID pSIPClientData;       // must be null
  DWORD dwUIChoice;            // WTD_UI_NONE: there is never a user interface
  DWORD fdwRevocationChecks;   // WTD_REVOKE_NONE: revocation is not checked
  DWORD dwUnionChoice;         // WTD_CHOICE_FILE
  union {
    WINTRUST_FILE_INFO* pFile;
  };
  DWORD dwStateAction;    // WTD_STATEACTION_VERIFY, then WTD_STATEACTION_CLOSE
  HANDLE hWVTStateData;   // set by the verify call, released (and cleared) by the close call
  LPWSTR pwszURLReference;  // must be null
  DWORD dwProvFlags;        // must be 0
  DWORD dwUIContext;        // ignored
};

// One certificate of a signer's chain.
struct CRYPT_PROVIDER_CERT {
  DWORD cbStruct;
  PCCERT_CONTEXT pCert;
};

// A signer and its chain: index 0 is the signing certificate, then its issuers up to the
// root as far as the chain was built.
struct CRYPT_PROVIDER_SGNR {
  DWORD cbStruct;
  DWORD csCertChain;
  CRYPT_PROVIDER_CERT* pasCertChain;
};

// What the verify call found, kept in its state until the close call.
struct CRYPT_PROVIDER_DATA {
  DWORD cbStruct;
  WINTRUST_DATA* pWintrustData;
  DWORD csSigners;
  CRYPT_PROVIDER_SGNR* pasSigners;
};

// Verifies the file of `pWVTData` (a WINTRUST_DATA) for the action `pgActionID`; hwnd is
// ignored (no user interface). Returns 0 when the signature verifies and its chain ends at
// a root of the machine's trust store (<root>/trust/roots), at the machine's time. Else:
//   TRUST_E_NOSIGNATURE           the file is of a signable form but carries no signature
//   TRUST_E_BAD_DIGEST            the file was changed after signing, or its signature is
//                                 malformed
//   CERT_E_UNTRUSTEDROOT          the chain does not end at a trusted root (other chain
//                                 faults: CERT_E_EXPIRED, TRUST_E_CERT_SIGNATURE,
//                                 CERT_E_WRONG_USAGE, CERT_E_CHAINING)
//   TRUST_E_SUBJECT_FORM_UNKNOWN  neither a package nor one of our executables, or a
//                                 package too damaged to read
//   CRYPT_E_FILE_ERROR            the file cannot be found or read
//   TRUST_E_PROVIDER_UNKNOWN      an action other than WINTRUST_ACTION_GENERIC_VERIFY_V2,
//                                 or the package verifier (osslsigncode) cannot be run
//   E_INVALIDARG                  missing or malformed structures
//   E_NOTIMPL                     choices other than the ones documented on the members
// The result is also the last error. The verify call keeps its state in hWVTStateData
// whatever its result (it holds the signer when the signature could be read); the close
// call releases it.
LONG WinVerifyTrust(HWND hwnd, GUID* pgActionID, LPVOID pWVTData);

// The provider data of a verify call's state; null for anything that is not a live state.
CRYPT_PROVIDER_DATA* WTHelperProvDataFromStateData(HANDLE hStateData);

// Signer `idxSigner` of the provider data; null when there is none. There are no
// counter-signers (fCounterSigner TRUE gives null).
CRYPT_PROVIDER_SGNR* WTHelperGetProvSignerFromChain(CRYPT_PROVIDER_DATA* pProvData, DWORD idxSigner,
                                                    BOOL fCounterSigner, DWORD idxCounterSigner);

// Certificate `idxCert` of a signer's chain; null when there is none.
CRYPT_PROVIDER_CERT* WTHelperGetProvCertFromChain(CRYPT_PROVIDER_SGNR* pSgnr, DWORD idxCert);
