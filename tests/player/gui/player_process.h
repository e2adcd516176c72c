#pragma once
// `velmora` of build/dist as a process of a test under Xvfb: a directory of its own (config,
// runtime, cache, music), songs made by FFmpeg, the trace in a file, and the player ended with
// the test.

#include "tests/support/command_output.h"
#include "tests/support/player_home.h"
#include "tests/support/spawn_program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::test {

template<typename Condition> bool wait_until(Condition condition, std::chrono::milliseconds limit)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class PlayerProcess {
public:
    explicit PlayerProcess(std::string const& name)
        : m_directory(std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(getpid())))
    {
        block_name = "Velmora " + name + " " + std::to_string(getpid());
        environment = make_player_home(m_directory, block_name, { "music" });
    }
    ~PlayerProcess()
    {
        for (pid_t pid : m_started)
            if (kill(pid, 0) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        std::filesystem::remove_all(m_directory);
    }
    PlayerProcess(PlayerProcess const&) = delete;
    PlayerProcess& operator=(PlayerProcess const&) = delete;

    std::filesystem::path const& directory() const { return m_directory; }
    void write_config(std::string const& file, std::string const& text) const
    {
        std::ofstream(m_directory / "config" / file) << text;
    }

    // A song of `seconds` made by FFmpeg, with its title and artist in its tag.
    std::filesystem::path make_song(std::string const& name, std::string const& title, int seconds) const
    {
        auto const path = m_directory / "music" / name;
        std::string const command
            = "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=330:duration=" + std::to_string(seconds)
            + " -metadata title='" + title + "' -metadata artist=Tester -b:a 64k '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    pid_t start(std::vector<std::string> const& arguments)
    {
        pid_t const pid = spawn_program(std::string(VELMORA_DIST_DIR) + "/velmora", arguments, environment);
        EXPECT_GT(pid, 0) << "the player starts";
        m_started.push_back(pid);
        return pid;
    }

    // Ends a second start and answers whether it ended well.
    bool finished_well(pid_t pid) const
    {
        int status = -1;
        bool const ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(15));
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string trace() const
    {
        std::ifstream in(m_directory / "trace.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool traced(std::string_view text) const { return trace().find(text) != std::string::npos; }

    std::string block_name;
    std::vector<std::string> environment;

private:
    std::filesystem::path m_directory;
    std::vector<pid_t> m_started;
};

} // namespace velmora::test
