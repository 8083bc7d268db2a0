#pragma once

// A certificate name as Windows renders it for CertGetNameStringW with CERT_NAME_RDN_TYPE
// and CERT_X500_NAME_STR: "C=DE, S=..., L=..., O=..., CN=...", the relative names in the
// order the certificate encodes them, joined by ", " (" + " inside a multi-valued one).
// A value is put in double quotes (inner quotes doubled) when it is empty, starts or ends
// with a blank, or holds one of , + = " < > # ; or a line break.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pv::platform {

// `der_name` is the DER encoding of the X.509 Name; nullopt when it does not parse.
std::optional<std::u16string> X500NameString(std::span<const std::uint8_t> der_name);

}  // namespace pv::platform
