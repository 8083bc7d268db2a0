#pragma once

namespace pv::platform::com {

// Whether the calling thread has entered an apartment (CoInitializeEx).
bool InApartment();

}  // namespace pv::platform::com
