#pragma once
// Text from files and packages shown on a terminal: its control characters written as escapes,
// so that a name cannot move the cursor, clear the screen or retitle the window.

#include <string>
#include <string_view>

namespace velmora::common {

// The text with each C0 control byte and DEL written as "\xNN" and each C1 control (U+0080 to
// U+009F, in UTF-8) as "\u00NN"; every other byte is kept.
std::string printable(std::string_view text);

} // namespace velmora::common
