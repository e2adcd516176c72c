#pragma once
// Runs a shell command for a test and collects what it writes on standard output.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace velmora::test {

struct CommandOutcome {
    int exit_code { -1 }; // -1 when the command could not be started or did not exit
    std::string output;
};

inline CommandOutcome run_command(std::string const& command)
{
    CommandOutcome outcome;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    char buffer[65536];
    while (std::size_t const got = std::fread(buffer, 1, sizeof buffer, pipe))
        outcome.output.append(buffer, got);
    int const status = ::pclose(pipe);
    outcome.exit_code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace velmora::test
