#pragma once
// A session bus of the test's own (dbus-daemon), so that nothing of the desktop the tests run
// on is seen or touched. It ends with the object.

#include "tests/support/command_output.h"

#include <csignal>
#include <sstream>
#include <string>
#include <sys/types.h>

namespace velmora::test {

class PrivateBus {
public:
    PrivateBus()
    {
        auto const started = run_command("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        std::istringstream lines(started.output);
        std::string pid;
        std::getline(lines, m_address);
        std::getline(lines, pid);
        if (!pid.empty())
            m_pid = static_cast<pid_t>(std::stol(pid));
    }
    ~PrivateBus()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
    }
    PrivateBus(PrivateBus const&) = delete;
    PrivateBus& operator=(PrivateBus const&) = delete;

    std::string const& address() const { return m_address; }
    bool running() const { return m_pid > 0 && !m_address.empty(); }

private:
    std::string m_address;
    pid_t m_pid { 0 };
};

} // namespace velmora::test
