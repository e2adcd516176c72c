#pragma once
// Starts key_grab_holder, another X client that grabs one key with one exact modifier mask,
// and ends it (its standard input closes) when the object goes.

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmora::test {

class KeyGrabHolder {
public:
    KeyGrabHolder(unsigned keysym, unsigned x_mask)
    {
        int input[2];
        int output[2];
        // Close-on-exec: a program the test starts later must not keep the holder's input open.
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::string program = std::string(VELMORA_TEST_BINARY_DIR) + "/key_grab_holder";
        std::string symbol = std::to_string(keysym);
        std::string mask = std::to_string(x_mask);
        char* argv[] = { program.data(), symbol.data(), mask.data(), nullptr };
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        if (std::FILE* said = fdopen(output[0], "r")) {
            char line[32] = {};
            if (std::fgets(line, sizeof line, said))
                m_answer = line;
            std::fclose(said);
        }
    }
    ~KeyGrabHolder()
    {
        if (m_input >= 0)
            close(m_input);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    KeyGrabHolder(KeyGrabHolder const&) = delete;
    KeyGrabHolder& operator=(KeyGrabHolder const&) = delete;

    bool grabbed() const { return m_answer == "grabbed\n"; }

private:
    pid_t m_pid { 0 };
    int m_input { -1 };
    std::string m_answer;
};

} // namespace velmora::test
