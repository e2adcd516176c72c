/*
 * For the life of one scope, points VELMORA_PROGRAM_DIR at a folder under BINDING_TEST_PROGRAMS
 * and VELMORA_TRACE at a trace file in the test temp directory, named by the process id. trace()
 * reads that file back. The destructor unsets the directory, empties the trace variable and
 * deletes the file.
 */
#pragma once
// Points the program directory at one of the test's program folders and catches the trace.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace velmora::binding::test {

inline std::filesystem::path const programs = BINDING_TEST_PROGRAMS;

class ProgramDirectory {
public:
    explicit ProgramDirectory(std::string const& folder)
        : m_trace(std::filesystem::path(::testing::TempDir()) / ("binding-trace-" + std::to_string(getpid())))
    {
        // A trace left by an earlier scope of the same process is removed, so trace() returns only
        // this scope's output.
        std::filesystem::remove(m_trace);
        setenv("VELMORA_PROGRAM_DIR", (programs / folder).c_str(), 1);
        setenv("VELMORA_TRACE", m_trace.c_str(), 1);
    }
    ~ProgramDirectory()
    {
        unsetenv("VELMORA_PROGRAM_DIR");
        setenv("VELMORA_TRACE", "", 1);
        std::filesystem::remove(m_trace);
    }
    ProgramDirectory(ProgramDirectory const&) = delete;
    ProgramDirectory& operator=(ProgramDirectory const&) = delete;

    std::string trace() const
    {
        std::ifstream file(m_trace);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_trace;
};

} // namespace velmora::binding::test
