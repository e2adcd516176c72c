#pragma once
// printf-style formatting into a std::string (the toolchain has no <format>).

#include <string>

namespace velmora::lyrics {

[[gnu::format(printf, 1, 2)]] std::string formatted(char const* format, ...);

} // namespace velmora::lyrics
