#pragma once
// Reads what the code under test writes to the debug trace while a capture lives: the trace
// goes to a file of this test process, and is dropped again afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace velmora::lyrics::testing {

class TraceCapture {
public:
    TraceCapture()
        : m_file(
            std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("lyrics-trace-" + std::to_string(::getpid()) + ".txt"))
    {
        std::ofstream(m_file, std::ios::trunc);
        ::setenv("VELMORA_TRACE", m_file.c_str(), 1);
    }
    ~TraceCapture()
    {
        ::setenv("VELMORA_TRACE", "", 1);
        std::filesystem::remove(m_file);
    }
    TraceCapture(TraceCapture const&) = delete;
    TraceCapture& operator=(TraceCapture const&) = delete;

    std::string text() const
    {
        std::ifstream in(m_file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_file;
};

} // namespace velmora::lyrics::testing
