#pragma once
// `velmora` of build/dist as a user starts it, in a program directory of the test's own (every
// file of build/dist linked in, and a Service.ini naming the test's service), with its own
// config, runtime and cache folders, shared song block, trace file, the null sink and Qt
// offscreen (or the display, when the test asks for it). Ended with SIGTERM, as a session
// ends, or killed when it does not go.

#include "tests/support/command_output.h"
#include "tests/support/spawn_program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::test {

template<typename Condition> bool wait_for(Condition condition, std::chrono::milliseconds limit)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class PlayerSetting {
public:
    PlayerSetting(std::filesystem::path folder, std::string const& service_address)
        : m_folder(std::move(folder))
    {
        std::filesystem::remove_all(m_folder);
        for (auto const* sub : { "config", "run", "cache", "data", "program" })
            std::filesystem::create_directories(m_folder / sub);
        std::filesystem::permissions(m_folder / "run", std::filesystem::perms::owner_all);
        for (auto const& entry : std::filesystem::directory_iterator(VELMORA_DIST_DIR))
            std::filesystem::create_symlink(entry.path(), program() / entry.path().filename());
        std::ofstream(program() / "Service.ini") << "[Hosts]\nservice=" << service_address << "\n";
        std::ofstream(m_folder / "config" / "Info.ini") << "[MAIN]\r\nvolume=100\r\n";
        m_block = "Velmora Lyrics Test " + std::to_string(::getpid());
    }
    ~PlayerSetting()
    {
        for (pid_t pid : m_started)
            if (::kill(pid, 0) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path program() const { return m_folder / "program"; }
    std::string const& block_name() const { return m_block; }

    // Starts the player (or a second start handing a file over).
    pid_t start(std::vector<std::string> const& arguments, bool on_display = false)
    {
        std::vector<std::string> environment {
            "VELMORA_PROGRAM_DIR=" + program().string(),
            "VELMORA_CONFIG_DIR=" + (m_folder / "config").string(),
            "XDG_RUNTIME_DIR=" + (m_folder / "run").string(),
            "XDG_CACHE_HOME=" + (m_folder / "cache").string(),
            "XDG_DATA_HOME=" + (m_folder / "data").string(),
            "HOME=" + m_folder.string(),
            "VELMORA_AUDIO=null",
            "VELMORA_SHARED_BLOCK=" + m_block,
            "VELMORA_TRACE=" + (m_folder / "trace.log").string(),
            "QT_QPA_PLATFORM=" + std::string(on_display ? "xcb" : "offscreen"),
            "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        };
        if (char const* display = std::getenv("DISPLAY"))
            environment.push_back(std::string("DISPLAY=") + display);
        pid_t const pid = spawn_program((program() / "velmora").string(), arguments, std::move(environment));
        if (pid < 0)
            return -1;
        m_started.push_back(pid);
        return pid;
    }

    // A second start: hands the file over and ends; true when it ended with 0.
    bool hand_over(std::string const& file)
    {
        pid_t const pid = start({ file });
        int status = -1;
        bool const ended = wait_for([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(30));
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Ends the player as a session end does; true when it ended with 0 within the limit.
    bool end(pid_t pid)
    {
        ::kill(pid, SIGTERM);
        int status = -1;
        bool const ended = wait_for([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(30));
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string trace() const
    {
        std::ifstream in(m_folder / "trace.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // velmora-tool of the test's program directory.
    CommandOutcome tool(std::string const& arguments) const
    {
        return run_command("VELMORA_PROGRAM_DIR='" + program().string() + "' '" + (program() / "velmora-tool").string()
            + "' " + arguments + " 2>/dev/null");
    }

private:
    std::filesystem::path m_folder;
    std::string m_block;
    std::vector<pid_t> m_started;
};

} // namespace velmora::test
