#pragma once
// An update server on 127.0.0.1 for tests: serves the manifest and update files from memory,
// and can refuse a path, stall on it (until the server stops) or send it without a length.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace velmora::updater::testing {

class FakeUpdateServer {
public:
    FakeUpdateServer();
    ~FakeUpdateServer();

    void serve(std::string const& path, std::string content);
    void refuse(std::string const& path); // 404
    void stall(std::string const& path); // never answers until the server stops
    void serve_without_length(std::string const& path, std::string content);

    std::string url(std::string const& path) const; // "http://127.0.0.1:<port><path>"
    std::vector<std::string> requests() const; // paths in order of arrival

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port { 0 };
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::map<std::string, std::string> m_unsized;
    std::set<std::string> m_stalled;
    std::vector<std::string> m_requests;
    std::atomic<bool> m_stopping { false };
};

// A port on 127.0.0.1 that nothing listens on.
int closed_port();

} // namespace velmora::updater::testing
