#pragma once
// The debug trace: printf-style lines for developers. The text is formatted into a 4,096-byte
// buffer (longer text is cut) and handed to the trace sink chosen by VELMORA_TRACE:
// unset or empty drops the line, "stderr" writes it to standard error, anything else is a
// file path the line is appended to. Lines usually end with "\r\n"; the sink writes them as
// they are. Safe to call from any thread.

namespace velmora::common {

[[gnu::format(printf, 1, 2)]] void trace(char const* format, ...);

} // namespace velmora::common
