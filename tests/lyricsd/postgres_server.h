#pragma once
// A PostgreSQL server of its own for a test or a benchmark: initdb in a new folder under /tmp,
// pg_ctl on a free port of 127.0.0.1 (no Unix socket), stopped and removed by the destructor.
// initdb refuses to run as root, so as root the server runs as the postgres system user, in a
// folder that user owns. When PostgreSQL is not installed, problem() says so and nothing runs.

#include "tests/support/command_output.h"
#include "tools/lyricsd/postgres_connection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <ostream>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace velmora::test {

class PostgresServer {
public:
    PostgresServer()
    {
        auto const bin = binary_folder();
        if (bin.empty()) {
            m_problem = "PostgreSQL is not installed (no initdb on the PATH or in /usr/lib/postgresql)";
            return;
        }
        if (::geteuid() == 0) {
            passwd const* user = ::getpwnam("postgres");
            if (user == nullptr) {
                m_problem = "PostgreSQL is not installed (no postgres user to run it as root)";
                return;
            }
            m_as_user = "runuser -u postgres -- ";
            m_owner = user->pw_uid;
            m_group = user->pw_gid;
        }
        char folder[] = "/tmp/velmora-postgres-XXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            m_problem = "cannot make a folder for the server";
            return;
        }
        m_folder = folder;
        if (::geteuid() == 0 && ::chown(folder, m_owner, m_group) != 0) {
            m_problem = "cannot give the server's folder to the postgres user";
            return;
        }
        auto const made = run_command(m_as_user + quoted(bin / "initdb") + " -D " + quoted(data()) + " -U lyricsd"
            + " --auth=trust -E UTF8 --locale=C -N 2>&1");
        if (made.exit_code != 0) {
            m_problem = "initdb failed: " + made.output;
            return;
        }
        m_pg_ctl = bin / "pg_ctl";
        // A port found free may be taken before the server binds it: a few tries.
        for (int attempt = 0; attempt < 3 && !m_running; ++attempt)
            start(free_port());
    }

    ~PostgresServer()
    {
        stop();
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    // Stops the server (at once, as a crash would) until start().
    void stop()
    {
        if (m_running)
            run_command(
                m_as_user + quoted(m_pg_ctl) + " stop -w -m immediate -D " + quoted(data()) + " > /dev/null 2>&1");
        m_running = false;
    }

    // Starts it again on its port.
    bool start() { return m_port != 0 && start(m_port); }

    PostgresServer(PostgresServer const&) = delete;
    PostgresServer& operator=(PostgresServer const&) = delete;

    bool running() const { return m_running; }
    // Why the server is not running.
    std::string const& problem() const { return m_problem; }
    int port() const { return m_port; }

    // The location of a database of the server.
    std::string location(std::string const& database) const
    {
        return "postgresql://lyricsd@127.0.0.1:" + std::to_string(m_port) + "/" + database;
    }

    // A new empty database (a plain name of the caller's): its location, or why not.
    std::expected<std::string, std::string> create_database(std::string const& name) const
    {
        auto connection = lyricsd::PostgresConnection::open(location("postgres"));
        if (!connection)
            return std::unexpected(connection.error());
        if (auto made = (*connection)->execute("CREATE DATABASE " + name); !made)
            return std::unexpected(made.error());
        return location(name);
    }

private:
    static std::filesystem::path binary_folder()
    {
        if (run_command("command -v initdb > /dev/null 2>&1 && command -v pg_ctl > /dev/null 2>&1").exit_code == 0) {
            auto const found = run_command("dirname \"$(command -v initdb)\"").output;
            return found.substr(0, found.find('\n'));
        }
        std::vector<std::filesystem::path> versions;
        std::error_code error;
        for (auto const& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error))
            if (std::filesystem::exists(entry.path() / "bin" / "initdb", error))
                versions.push_back(entry.path() / "bin");
        if (versions.empty())
            return {};
        // The newest version, by number.
        std::ranges::sort(versions, [](auto const& a, auto const& b) {
            return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
        });
        return versions.back();
    }

    static int free_port()
    {
        int const probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(probe);
        return port;
    }

    bool start(int port)
    {
        std::string const options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port)
            + " -k '' -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
        auto const started = run_command(m_as_user + quoted(m_pg_ctl) + " start -w -t 60 -D " + quoted(data()) + " -l "
            + quoted(m_folder / "server.log") + " -o \"" + options + "\" 2>&1");
        m_running = started.exit_code == 0;
        if (m_running) {
            m_port = port;
            m_problem.clear();
        } else {
            m_problem = "pg_ctl could not start the server: " + started.output;
        }
        return m_running;
    }

    static std::string quoted(std::filesystem::path const& path) { return "'" + path.string() + "'"; }

    std::filesystem::path data() const { return m_folder / "data"; }

    std::string m_problem;
    std::string m_as_user;
    uid_t m_owner { 0 };
    gid_t m_group { 0 };
    std::filesystem::path m_folder;
    std::filesystem::path m_pg_ctl;
    bool m_running { false };
    int m_port { 0 };
};

} // namespace velmora::test
