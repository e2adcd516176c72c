/*
 * Formats in two passes: vsnprintf first measures, using a copy of the argument list, then writes
 * into a string sized to fit.
 */
#include "common/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace velmora::common {

std::string printf_string(char const* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // A format error (negative) or an empty result leaves the string empty; size() + 1 leaves room
    // for the NUL that vsnprintf writes.
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    }
    va_end(arguments);
    return text;
}

} // namespace velmora::common
