#pragma once
// `lyricsd serve` as a child process on a free loopback port, for the end-to-end tests and the
// benchmarks. Its first line of output names the address; the destructor ends it with SIGTERM
// and waits for it. The catalogue is a SQLite file or a PostgreSQL location.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmora::test {

class LyricsdProcess {
public:
    LyricsdProcess(std::filesystem::path const& program, std::filesystem::path const& database,
        std::vector<std::string> const& more_arguments = {})
    {
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        std::string const program_text = program.string();
        std::string const database_text = database.string();
        std::vector<char const*> arguments
            = { program_text.c_str(), "serve", "--db", database_text.c_str(), "--port", "0" };
        for (auto const& argument : more_arguments)
            arguments.push_back(argument.c_str());
        arguments.push_back(nullptr);
        if (posix_spawn(
                &m_pid, program_text.c_str(), &actions, nullptr, const_cast<char* const*>(arguments.data()), environ)
            != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_ends[1]);
        if (std::FILE* output = ::fdopen(pipe_ends[0], "r")) {
            char line[256] = {};
            if (std::fgets(line, sizeof line, output)) {
                std::string const text = line;
                if (auto at = text.find("http://"); at != std::string::npos)
                    m_address = text.substr(at, text.find_first_of("\r\n") - at);
            }
            std::fclose(output);
        }
    }

    ~LyricsdProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    LyricsdProcess(LyricsdProcess const&) = delete;
    LyricsdProcess& operator=(LyricsdProcess const&) = delete;

    // "http://127.0.0.1:PORT", or empty when the service did not start.
    std::string const& address() const { return m_address; }

private:
    pid_t m_pid { -1 };
    std::string m_address;
};

} // namespace velmora::test
