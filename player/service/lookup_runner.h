#pragma once
// Runs a song's whole service lookup to its end through TQSCom.so loaded by path: the same
// RetrievalSession the player runs, with the calling thread's message loop turning until the
// retrieval ends. velmora-tool's lyrics-lookup, the end-to-end tests and the benchmark use it.

#include "platform/core/module.h"
#include "player/service/lyric_retrieval.h"
#include "player/service/retrieval_session.h"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::service {

// One request of a lookup and what its reply was.
struct LookupStep {
    RequestKind kind;
    std::string url;
    std::uintptr_t capacity { 0 };
    std::string reply_head; // the first bytes of the reply text, for reports
};

struct LookupResult {
    std::vector<LookupStep> steps;
    RetrievalStep outcome; // FoundLyrics, UseFileLyrics or NoLyrics
    std::vector<StatisticsPing> pings;
};

// The HTTP library as a module loaded by path, every export looked up at its call.
class ModuleTransport final : public ServiceTransport {
public:
    explicit ModuleTransport(platform::Module const& http)
        : m_http(http)
    { }
    // Silent: pings are not sent (and not counted by the service).
    void set_silent(bool silent) { m_silent = silent; }

    bool send(char const* url, platform::WindowHandle, unsigned message, char const* tag1, std::int32_t number,
        char const* tag2, char const* tag3) override;
    bool send_step_one(
        char const* url, platform::WindowHandle, unsigned message, TqsRequestDescription const&) override;
    void send_and_forget(char const* url) override;
    void release(void* handle) override;

private:
    platform::Module const& m_http;
    bool m_silent { false };
};

class LookupRunner {
public:
    // Loads TQSCom.so from the folder.
    static std::expected<LookupRunner, std::string> create(std::filesystem::path const& program_folder);

    // Runs the lookup to its end on the calling thread.
    LookupResult run(ServiceHosts const&, SongQuery const&, bool send_pings = true);

private:
    explicit LookupRunner(platform::Module http)
        : m_http(std::move(http))
    { }
    platform::Module m_http;
};

} // namespace velmora::service
