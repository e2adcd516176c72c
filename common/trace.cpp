#include "common/trace.h"

#include "common/codepage.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmora::common {

namespace {

constexpr std::size_t trace_buffer_size = 4096;

void write_all(int descriptor, char const* data, std::size_t size)
{
    while (size > 0) {
        ssize_t const written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

void trace(char const* format, ...)
{
    // The sink is looked up at every line so that a developer (or a test) can switch it on
    // while the program runs; an unset variable costs one getenv.
    char const* sink = std::getenv("VELMORA_TRACE");
    if (sink == nullptr || *sink == '\0' || format == nullptr)
        return;

    // A few bytes past the line's limit show whether a character straddles the cut.
    char buffer[trace_buffer_size + 4];
    va_list arguments;
    va_start(arguments, format);
    int const formatted = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (formatted < 0)
        return;
    auto length = static_cast<std::size_t>(formatted);
    if (length >= trace_buffer_size) {
        // Cut text ends on a whole character, never half of a double-byte one.
        length = cut_length(std::string_view(buffer, std::min(length, sizeof buffer - 1)), trace_buffer_size - 1);
    }

    // One write per line: lines from several threads never interleave inside a line.
    if (std::strcmp(sink, "stderr") == 0) {
        write_all(STDERR_FILENO, buffer, length);
        return;
    }
    int const descriptor = ::open(sink, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return;
    write_all(descriptor, buffer, length);
    ::close(descriptor);
}

} // namespace velmora::common
