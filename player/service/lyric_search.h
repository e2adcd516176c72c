#pragma once
// The lyric search by hand, without a window: the user names an artist (and perhaps a title),
// picks the artist when several match, sees the matching songs and opens one. The lyric search
// window shows it; velmora-tool's lyrics-search prints it.
//
// Requests go through the HTTP library to a message window of the search's own. Each reply is
// copied and released at once, and handled later from the window's queue, never inside the
// library's synchronous delivery, so a listener may open a modal dialog from any call. Every
// search carries a generation in its requests: replies of an earlier search, or of a search
// the user has cancelled, are released and never fill a later one.
//
// Threads: the thread that makes the search, which must run a message loop.

#include "platform/core/window.h"
#include "player/service/endpoints.h"
#include "player/service/lyric_retrieval.h"
#include "player/service/replies.h"
#include "player/service/retrieval_session.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace velmora::service {

class LyricSearchListener {
public:
    virtual ~LyricSearchListener() = default;
    // The request of a step is out, or its answer has come.
    virtual void working(bool) { }
    // The artists matching the name. With more than one the listener decides: choose_artist()
    // goes on, anything else ends the search here.
    virtual void artists_found(std::vector<LyricSearchResult> const&) = 0;
    // The songs of the artist (with song id, title and, word-timed, artist and length).
    virtual void titles_found(std::vector<LyricSearchResult> const&) = 0;
    // The opened song's lyric: `text` ready for the document, `received` as the service sent it.
    virtual void lyric_found(SearchMode, std::string const& text, std::string const& received) = 0;
    // No reply, or nothing usable.
    virtual void nothing_found() = 0;
};

class LyricSearch {
public:
    LyricSearch(ServiceTransport&, ServiceHosts, LyricSearchListener&);
    ~LyricSearch();
    LyricSearch(LyricSearch const&) = delete;
    LyricSearch& operator=(LyricSearch const&) = delete;

    // A new search: the artist search, then (with one artist) the title search. False when the
    // artist is empty or the request could not be sent.
    bool search(std::string const& artist, std::string const& title, SearchMode);
    // The artist the user picked from artists_found().
    bool choose_artist(std::int32_t artist_id);
    // The lyric of a listed song, in the mode of the search that listed it.
    bool open(std::int32_t song_id);
    // Forgets the search: its replies still on their way are dropped.
    void cancel();

    SearchMode mode() const { return m_mode; }
    std::uint64_t generation() const { return m_generation; }
    bool awaiting_reply() const { return m_outstanding > 0; }

private:
    struct Reply {
        unsigned message { 0 };
        std::uint64_t generation { 0 };
        std::uintptr_t capacity { 0 };
        std::optional<std::string> text;
    };
    platform::LResult on_message(unsigned message, platform::WParam, platform::LParam);
    void handle(Reply const&);
    bool send(UrlResult const&, unsigned message);

    ServiceTransport& m_transport;
    ServiceHosts m_hosts;
    LyricSearchListener& m_listener;
    platform::WindowHandle m_window { 0 };
    std::uint64_t m_generation { 0 };
    SearchMode m_mode { SearchMode::WordTimed };
    std::string m_title;
    std::vector<LyricSearchResult> m_artists; // of the last artist reply
    std::string m_artist_name; // the artist whose titles are asked for
    int m_outstanding { 0 };
    std::deque<Reply> m_copies; // replies read and released, waiting for their turn
};

} // namespace velmora::service
