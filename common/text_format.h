#pragma once
// printf-style formatting into a std::string (GCC 12 has no <format>), for error texts ("bitmap of 0 x 2 pixels has no
// area"); the compiler checks the arguments against the format.

#include <string>

namespace velmora::common {

[[gnu::format(printf, 1, 2)]] std::string printf_string(char const* format, ...);

} // namespace velmora::common
