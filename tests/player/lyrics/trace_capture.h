#pragma once
// Reads what the code under test wrote to the debug trace. The trace goes to a file of this
// test process, chosen before anything is traced.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace velmora::lyrics::testing {

inline std::filesystem::path const& trace_file()
{
    static std::filesystem::path const path = [] {
        auto file = std::filesystem::temp_directory_path() / ("velmora-lyrics-trace-" + std::to_string(::getpid()) + ".txt");
        ::setenv("VELMORA_TRACE", file.c_str(), 1);
        return file;
    }();
    return path;
}

// Starts empty; text() answers everything traced since.
class TraceCapture {
public:
    TraceCapture() { std::ofstream(trace_file(), std::ios::trunc); }
    ~TraceCapture() { std::filesystem::remove(trace_file()); }

    std::string text() const
    {
        std::ifstream in(trace_file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Installed before main, so the trace sink is the file from the first line on.
[[maybe_unused]] inline bool const trace_file_chosen = (trace_file(), true);

} // namespace velmora::lyrics::testing
