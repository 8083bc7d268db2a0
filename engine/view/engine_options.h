// Process-wide engine options that change how views and elements behave; the embedding
// API's option call sets them. Values are stored unchanged.
#pragma once

namespace html {

enum engine_option_code : int {
  // Bit 0x1: dropping styles passes over FRAME children; bit 0x2: resetting layout does.
  option_frame_isolation = 421,
  // Non-zero: a view asked to restyle an element brings its style up to date at once.
  option_restyle_at_once = 423,
};

// 0 for an option never set, and for codes the table does not keep.
int engine_option(int code);
// False for codes the table does not keep.
bool set_engine_option(int code, int value);

}  // namespace html
