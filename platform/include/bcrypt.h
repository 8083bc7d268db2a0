#pragma once

// bcrypt: the system's cryptographic random numbers (getrandom underneath).

#include "platform/include/ntdll.h"
#include "platform/include/win_types.h"

using BCRYPT_ALG_HANDLE = void*;

// NTSTATUS values of the calls below.
inline constexpr NTSTATUS STATUS_INVALID_HANDLE = static_cast<NTSTATUS>(0xC0000008);
inline constexpr NTSTATUS STATUS_NOT_FOUND = static_cast<NTSTATUS>(0xC0000225);

inline constexpr const char16_t* BCRYPT_RNG_ALGORITHM = u"RNG";
inline constexpr ULONG BCRYPT_USE_SYSTEM_PREFERRED_RNG = 0x00000002;

// Only the random-number provider "RNG" exists here (STATUS_NOT_FOUND for others); an
// implementation name must be null and flags 0.
NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, LPCWSTR algorithm_id, LPCWSTR implementation,
                                     ULONG flags);
NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, ULONG flags);
// Fills `buffer` from an open "RNG" provider, or with a null provider and
// BCRYPT_USE_SYSTEM_PREFERRED_RNG.
NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, BYTE* buffer, ULONG size, ULONG flags);
