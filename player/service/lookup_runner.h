#pragma once
// Runs a song's whole service lookup through the HTTP library, the way the player does it:
// a message window on the calling thread receives the deliveries (5195, 5124 to 5127), each
// reply goes to LyricRetrieval, is released with DeleteResponse, and the next request is
// sent until the retrieval ends. Statistics pings are sent with AsyncSendRequestEnd.
// velmora-tool's lyrics-lookup and the end-to-end tests use it; the player's main window
// handles the same messages itself.

#include "platform/core/module.h"
#include "player/service/lyric_retrieval.h"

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
