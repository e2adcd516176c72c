/*
 * Decides each step of one song's lyric retrieval. start picks the first request and on_reply
 * reads each reply; both return a RetrievalOutcome naming the next request, a found lyric, the
 * file's own lyrics or nothing, together with the pings to send. Replies are filtered by the
 * song's path and accepted through the replies helpers, and lists are narrowed by length before a
 * by-id request. The only state that changes between calls is m_by_id_found_pings, which holds a
 * found ping until its lyric descrambles. A URL that does not build and a lyric that does not
 * decode end in NoLyrics or the fallback, never in an error.
 */
#include "player/service/lyric_retrieval.h"

#include "common/codepage.h"
#include "common/trace.h"
#include "player/service/replies.h"
#include "player/service/scramble.h"

#include <cstdlib>
#include <utility>

namespace velmora::service {
namespace {

// A word-timed result is taken only when its length is this close to the song's.
constexpr int word_timed_tolerance_seconds = 2;

RetrievalOutcome outcome(RetrievalStep step, std::vector<StatisticsPing> pings = {})
{
    return { std::move(step), std::move(pings) };
}

// found_pings count a usable lyric: a lyric that does not descramble sends none of them.
RetrievalOutcome load(
    LyricForm form, std::string_view received, RequestKind found_by, std::vector<StatisticsPing> found_pings = {})
{
    // A lyric that fails to descramble, or converts to nothing, gives NoLyrics and drops the found
    // pings.
    auto text = decode_lyric(form, received);
    if (!text)
        return outcome(NoLyrics {});
    return outcome(FoundLyrics { form, std::move(*text), std::string(received), found_by }, std::move(found_pings));
}

// Without a length to compare, a list's first record.
std::optional<std::size_t> first_record(std::vector<LyricSearchResult> const& records)
{
    return records.empty() ? std::nullopt : std::optional<std::size_t>(0);
}

} // namespace

// Any value outside the listed kinds falls out of the switch and gets the line-timed by-id
// message, the same as LineTimedById.
messages::Service reply_message(RequestKind kind)
{
    switch (kind) {
    case RequestKind::SignatureLookup:
        return messages::SignatureLookupReply;
    case RequestKind::WordTimedSearch:
        return messages::WordTimedSearchReply;
    case RequestKind::WordTimedById:
        return messages::WordTimedByIdReply;
    case RequestKind::LineTimedSearch:
        return messages::LineTimedSearchReply;
    case RequestKind::LineTimedById:
        break;
    }
    return messages::LineTimedByIdReply;
}

char const* request_name(RequestKind kind)
{
    switch (kind) {
    case RequestKind::SignatureLookup:
        return "signature lookup";
    case RequestKind::WordTimedSearch:
        return "word-timed search";
    case RequestKind::WordTimedById:
        return "word-timed lyrics by id";
    case RequestKind::LineTimedSearch:
        return "line-timed search";
    case RequestKind::LineTimedById:
        break;
    }
    return "line-timed lyrics by id";
}

std::optional<std::string> decode_lyric(LyricForm form, std::string_view received)
{
    // The form picks the scramble kind. The plain bytes are converted from UTF-8 to the active
    // code page, and an empty result counts as failure.
    auto const plain
        = descramble(form == LyricForm::WordTimed ? ScrambleKind::WordTimed : ScrambleKind::LineTimed, received);
    if (!plain)
        return std::nullopt;
    std::string text = common::from_utf8(*plain);
    if (text.empty())
        return std::nullopt;
    return text;
}

LyricRetrieval::LyricRetrieval(ServiceHosts hosts, SongQuery song)
    : m_hosts(std::move(hosts))
    , m_song(std::move(song))
{
    // The line-timed terms fall back to the word-timed ones only when both are empty; if just one
    // is given, the other stays empty.
    if (m_song.line_artist.empty() && m_song.line_title.empty()) {
        m_song.line_artist = m_song.artist;
        m_song.line_title = m_song.title;
    }
}

RetrievalOutcome LyricRetrieval::request(
    RequestKind kind, UrlResult const& url, std::string artist, std::string title) const
{
    // A URL that does not fit gives NoLyrics. Otherwise the request carries the song's path and
    // length as its tags, so on_reply can match the reply.
    if (!url) {
        common::trace("[Search] %s not sent: %s\r\n", request_name(kind), url.error().c_str());
        return outcome(NoLyrics {});
    }
    return outcome(
        ServiceRequest { kind, *url, m_song.path, m_song.length_seconds, std::move(artist), std::move(title) });
}

RetrievalOutcome LyricRetrieval::start() const
{
    // A song of unknown length skips the signature lookup. SearchBegins goes first in either case,
    // ahead of any ping of the first step.
    if (m_song.length_unknown) {
        auto next = word_timed_search();
        next.pings.insert(next.pings.begin(), StatisticsPing::SearchBegins);
        return next;
    }
    auto next = request(
        RequestKind::SignatureLookup, signature_lookup_url(m_hosts, m_song.signature), m_song.artist, m_song.title);
    next.pings.insert(next.pings.begin(), StatisticsPing::SearchBegins);
    return next;
}

RetrievalOutcome LyricRetrieval::on_reply(
    RequestKind kind, std::uintptr_t capacity, char const* body, char const* reply_path)
{
    // Paths are names of this file system, where case matters.
    if (reply_path == nullptr || std::string_view(reply_path) != m_song.path) {
        common::trace("####### 현재 재생중인곡과, 검색결과 곡이 틀리다...\r\n");
        return outcome(IgnoredReply {});
    }
    // Used here only by the two by-id kinds. The search handlers repeat this acceptance, and the
    // signature handler applies its own test.
    auto const text = accepted_body(capacity, body);
    switch (kind) {
    case RequestKind::SignatureLookup:
        return on_signature_reply(capacity, body);
    case RequestKind::WordTimedSearch:
        return on_word_timed_search(capacity, body);
    case RequestKind::WordTimedById: {
        // The pending pings are taken out before the body is checked, so a failed by-id reply
        // cannot leave them behind for a later one.
        auto found_pings = std::exchange(m_by_id_found_pings, {});
        if (!text)
            return outcome(NoLyrics {});
        return load(LyricForm::WordTimed, *text, kind, std::move(found_pings));
    }
    case RequestKind::LineTimedSearch:
        return on_line_timed_search(capacity, body);
    case RequestKind::LineTimedById:
        if (!text) {
            common::trace("SongID로 가사를 찾지 못했음....\r\n");
            return outcome(NoLyrics {});
        }
        // A line-timed lyric by id that descrambles brings LineTimedLoaded; on_line_timed_search
        // queues no ping for it.
        return load(LyricForm::LineTimed, *text, kind, { StatisticsPing::LineTimedLoaded });
    }
    return outcome(IgnoredReply {});
}

RetrievalOutcome LyricRetrieval::on_signature_reply(std::uintptr_t capacity, char const* body)
{
    // The signature reply is short by nature: its capacity, not the usual acceptance, decides.
    std::optional<std::int32_t> const id
        = body != nullptr ? signature_reply_id(capacity, body) : std::optional<std::int32_t>();
    // No body, or no id in the reply, moves on to the word-timed search.
    if (!id)
        return word_timed_search();
    if (m_song.signature)
        common::trace(" [Hash-02] %s\t(%s)\r\n", m_song.signature->c_str(), m_song.path.c_str());
    auto next = request(RequestKind::WordTimedById, word_timed_by_id_url(m_hosts, *id, m_song.signature));
    // SignatureFoundId goes out with the by-id request itself. The pending list is cleared, so the
    // lyric by id adds no second found ping.
    next.pings.push_back(StatisticsPing::SignatureFoundId);
    m_by_id_found_pings.clear();
    return next;
}

RetrievalOutcome LyricRetrieval::word_timed_search() const
{
    WordTimedSearch search { m_song.artist, m_song.title, m_song.length_seconds, m_song.signature, m_song.tag_artist,
        m_song.tag_title };
    if (m_song.signature)
        common::trace(" [Hash-01] %s\t(%s)\r\n", m_song.signature->c_str(), m_song.path.c_str());
    auto const url = word_timed_search_url(m_hosts, search);
    // Tag texts too long for the query leave the line-timed search, which sends fewer of them.
    if (!url) {
        common::trace("[Search] %s not sent: %s\r\n", request_name(RequestKind::WordTimedSearch), url.error().c_str());
        return fall_back();
    }
    return request(RequestKind::WordTimedSearch, url, m_song.artist, m_song.title);
}

RetrievalOutcome LyricRetrieval::fall_back() const
{
    // The file's lyrics win over the line-timed search whenever the tag reader found some.
    if (m_song.file_has_line_timed_lyrics)
        return outcome(UseFileLyrics {});
    return request(RequestKind::LineTimedSearch, line_timed_search_url(m_hosts, m_song.line_artist, m_song.line_title),
        m_song.line_artist, m_song.line_title);
}

RetrievalOutcome LyricRetrieval::on_word_timed_search(std::uintptr_t capacity, char const* body)
{
    auto const text = accepted_body(capacity, body);
    if (!text) {
        common::trace("[Search]No");
        return fall_back();
    }
    common::trace("[Search]OK\t");
    switch (classify_count(reply_count(*text))) {
    // A reply counting nothing ends the retrieval with NothingFound. Only an unaccepted reply or a
    // rejected match falls back.
    case CountClass::Nothing:
        return outcome(NoLyrics {}, { StatisticsPing::NothingFound });
    case CountClass::One: {
        common::trace("One\t");
        int const reply_length = single_reply_length(*text);
        // For example, a 185-second song accepts a 187-second result (difference 2) but falls back
        // on 188 (difference 3). A song of unknown length takes any single result.
        if (!m_song.length_unknown && std::abs(reply_length - m_song.length_seconds) > word_timed_tolerance_seconds) {
            common::trace("[MarkNo]Time(Over),File(%d),Data(%d)\r\n", m_song.length_seconds, reply_length);
            return fall_back();
        }
        common::trace("[MarkOK]Time(OK)\r\n");
        return load(LyricForm::WordTimed, single_reply_lyric(*text), RequestKind::WordTimedSearch,
            { StatisticsPing::WordTimedFound });
    }
    case CountClass::List:
        break;
    }
    common::trace("Some\t");
    auto const records = parse_list(*text, ListShape::WordTimedSongs);
    // An unknown length takes the first record; otherwise choose_by_length applies
    // LengthRule::WithinTwoSeconds, and no match falls back.
    auto const chosen = m_song.length_unknown
        ? first_record(records)
        : choose_by_length(records, m_song.length_seconds, LengthRule::WithinTwoSeconds);
    if (!chosen) {
        common::trace("[MarkNo]No-Sel\r\n");
        return fall_back();
    }
    common::trace("[MarkOK]Sel One(OK)\r\n");
    // The song is found, its lyric not yet: the ping waits for a lyric that descrambles.
    m_by_id_found_pings = { StatisticsPing::WordTimedFound };
    return request(
        RequestKind::WordTimedById, word_timed_by_id_url(m_hosts, records[*chosen].song_id, m_song.signature));
}

RetrievalOutcome LyricRetrieval::on_line_timed_search(std::uintptr_t capacity, char const* body) const
{
    auto const text = accepted_body(capacity, body);
    // Unlike the word-timed search, an unaccepted line-timed reply ends the retrieval, sending the
    // NothingFound ping.
    if (!text)
        return outcome(NoLyrics {}, { StatisticsPing::NothingFound });
    switch (classify_count(reply_count(*text))) {
    case CountClass::Nothing:
        return outcome(NoLyrics {}, { StatisticsPing::NothingFound });
    case CountClass::One:
        return load(LyricForm::LineTimed, single_reply_lyric(*text), RequestKind::LineTimedSearch,
            { StatisticsPing::LineTimedLoaded });
    case CountClass::List:
        break;
    }
    auto const records = parse_list(*text, ListShape::LineTimedSongs);
    // The line-timed list uses LengthRule::Nearest. No choice ends with NoLyrics and, unlike the
    // cases above, with no ping.
    auto const chosen = m_song.length_unknown ? first_record(records)
                                              : choose_by_length(records, m_song.length_seconds, LengthRule::Nearest);
    if (!chosen)
        return outcome(NoLyrics {});
    return request(RequestKind::LineTimedById, line_timed_by_id_url(m_hosts, records[*chosen].song_id));
}

} // namespace velmora::service
