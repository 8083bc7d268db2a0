// Start-up and shutdown of the name tables. The tag and property tables fill themselves
// on first use; the attribute atoms must be the first symbols ever interned, so the
// engine calls names_init(true) before it interns any other name.
#pragma once

namespace html {

// true: fills the tables once (later calls do nothing); false: releases the tag rows'
// default styles and allows a later fill. Answers false when the attribute atoms could
// not take their fixed numbers (another name was interned first).
bool names_init(bool on);

}  // namespace html
