#pragma once
// printf-style formatting into a std::string, for error texts ("bitmap of 0 x 2 pixels has no
// area"); the compiler checks the arguments against the format.

#include <string>

namespace velmora::platform {

[[gnu::format(printf, 1, 2)]] std::string printf_string(char const* format, ...);

} // namespace velmora::platform
