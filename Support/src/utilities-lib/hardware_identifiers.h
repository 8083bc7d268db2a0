#pragma once

// The machine's identifiers as the management service (WMI) reports them: the mainboard's
// serial number and product name and the computer-system product UUID. A missing or
// unusable value is an empty text, never an error; only COM initialisation refused or a
// string that cannot be allocated raises a _com_error.

#include <string>

// The mainboard's serial number when it is one word and not the placeholder "none".
std::u16string GetBaseBoardSerialNumber();

// The product UUID when it has the form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX of hex digits
// (either letter case, returned as given).
std::u16string GetComputerSystemProductUuid();

// The mainboard's product name, whatever text it is.
std::u16string GetBaseBoardProduct();
