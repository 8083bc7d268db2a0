// Line-breaking class of a UTF-16 unit (also used to find word starts).
#pragma once

namespace tool {

int char_class(char16_t unit);

}  // namespace tool
