#pragma once
// The service part of a song's lyric retrieval, as one object per song: it says which
// request to send next and what each reply means, and leaves sending, delivery and loading
// to its owner (the player's main window, velmora-tool's lyrics-lookup, the tests).
//
// Order of attempts: the signature lookup; word-timed lyrics of the song id it names, or
// else the word-timed search by artist, title and length (a single result within 2 seconds
// of the song, or the list record nearest to it within 2 seconds); failing that, the
// file's own line-timed lyrics when it has some, or else the line-timed search by artist and
// title (a single result, or the list record nearest in length).

#include "common/messages.h"
#include "player/service/endpoints.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmora::service {

enum class RequestKind {
    SignatureLookup, // sent with SyncSendRequestStepOne
    WordTimedSearch,
    WordTimedById,
    LineTimedSearch,
    LineTimedById,
};

// The delivery message of each request (5195, 5124, 5126, 5125, 5127).
messages::Service reply_message(RequestKind);
char const* request_name(RequestKind);

// What the retrieval knows of the song.
struct SongQuery {
    std::string path; // tag 1 of every request; replies for other paths are ignored
    std::string artist; // search terms of the word-timed search, cleaned by the caller
    std::string title;
    std::string line_artist; // search terms of the line-timed search (empty: artist/title)
    std::string line_title;
    std::string tag_artist; // the file tag's own texts, sent with their spaces
    std::string tag_title;
    int length_seconds { 0 }; // the engine's total play time when known, else the record's
    std::optional<std::string> signature;
    bool file_has_line_timed_lyrics { false }; // the lyric-tag reader's mode 1
    // A radio title: no file to sign and no length to compare, so the search starts with the
    // word-timed search and takes the first result it offers.
    bool length_unknown { false };
};

struct ServiceRequest {
    RequestKind kind;
    std::string url;
    // The reply record's tags: tag 1 the path, number the length, tags 2 and 3 the artist
    // and title used for the search.
    std::string path;
    int length_seconds { 0 };
    std::string artist;
    std::string title;
};

enum class LyricForm {
    LineTimed = 1,
    WordTimed = 2,
};

struct FoundLyrics {
    LyricForm form;
    std::string text; // descrambled, in the active code page, ready for the document
    std::string received; // the reply's lyric exactly as received, still scrambled
    RequestKind found_by;
};
struct UseFileLyrics { }; // load the file's own line-timed lyrics
struct NoLyrics { };
struct IgnoredReply { }; // a reply for another song, or an unknown kind

using RetrievalStep = std::variant<ServiceRequest, FoundLyrics, UseFileLyrics, NoLyrics, IgnoredReply>;

struct RetrievalOutcome {
    RetrievalStep step;
    std::vector<StatisticsPing> pings; // to send, in order
};

class LyricRetrieval {
public:
    LyricRetrieval(ServiceHosts hosts, SongQuery song);

    SongQuery const& song() const { return m_song; }

    // The first request, the signature lookup (the word-timed search when the length is
    // unknown), and the "search begins" ping.
    RetrievalOutcome start() const;
    // The step that follows a reply: capacity is the delivery's wParam, body the reply text
    // (null when absent), reply_path the reply's tag 1, compared with the song's byte for byte.
    // A "found" ping goes with a lyric that descrambles, never with a request or a lyric that
    // does not: the word-timed ping of a song chosen from a list waits for its lyric by id.
    RetrievalOutcome on_reply(RequestKind, std::uintptr_t capacity, char const* body, char const* reply_path);

private:
    RetrievalOutcome on_signature_reply(std::uintptr_t capacity, char const* body);
    RetrievalOutcome on_word_timed_search(std::uintptr_t capacity, char const* body);
    RetrievalOutcome on_line_timed_search(std::uintptr_t capacity, char const* body) const;
    RetrievalOutcome word_timed_search() const;
    RetrievalOutcome fall_back() const;
    RetrievalOutcome request(RequestKind, UrlResult const&, std::string artist = {}, std::string title = {}) const;

    ServiceHosts m_hosts;
    SongQuery m_song;
    std::vector<StatisticsPing> m_by_id_found_pings; // sent when the lyric by id descrambles
};

// The plain text of a scrambled lyric in the active code page; nothing when the marker of
// the form is missing or the text descrambles to nothing.
std::optional<std::string> decode_lyric(LyricForm, std::string_view received);

} // namespace velmora::service
