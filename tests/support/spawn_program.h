#pragma once
// Starts a program of the build as a test's child: its arguments and the environment the test
// gives, to which the sanitizer options and the X authority of the test's own process are added
// (so that a sanitizer stops the child as it stops the test, and the child reaches the display).

#include <algorithm>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

extern char** environ;

namespace velmora::test {

// The child's process id, or -1 when it could not be started.
inline pid_t spawn_program(
    std::string const& program, std::vector<std::string> const& arguments, std::vector<std::string> environment)
{
    for (char** variable = environ; *variable; ++variable)
        for (std::string_view kept : { "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "XAUTHORITY=" }) {
            bool const given
                = std::ranges::any_of(environment, [&](std::string const& entry) { return entry.starts_with(kept); });
            if (!given && std::string_view(*variable).starts_with(kept))
                environment.emplace_back(*variable);
        }
    std::vector<std::string> words { program };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

} // namespace velmora::test
