/*
 * Drives the hand-run lyric search as a chain of requests: search() asks for artists,
 * choose_artist() for that artist's titles and open() for one song's lyric, each sent through the
 * transport to a private message window. on_message() copies and releases each reply during the
 * library's delivery and posts copied_reply; handle() then takes the copies off m_copies in order
 * and reports to the listener. m_generation ties replies to the search that sent them: search()
 * and cancel() raise it, and replies with an older number are dropped.
 */
#include "player/service/lyric_search.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/trace.h"
#include "http/tqscom.h"

#include <charconv>
#include <optional>

namespace velmora::service {
namespace {

// Posted to the search's own window: a copied reply waits in its queue, to be handled outside
// the HTTP library's delivery.
constexpr unsigned copied_reply = messages::User + 0x0E21;
constexpr std::string_view generation_tag = "velmora-lyric-search:";

// Reads back the number send() puts after generation_tag: "velmora-lyric-search:7" gives 7, while
// a null tag, another prefix, no digits or trailing characters such as ":7x" give nothing.
std::optional<std::uint64_t> generation_of(char const* tag)
{
    if (!tag || !std::string_view(tag).starts_with(generation_tag))
        return std::nullopt;
    std::string_view const number = std::string_view(tag).substr(generation_tag.size());
    std::uint64_t generation = 0;
    auto const [end, error] = std::from_chars(number.data(), number.data() + number.size(), generation);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return generation;
}

LyricForm form_of(SearchMode mode)
{
    return mode == SearchMode::WordTimed ? LyricForm::WordTimed : LyricForm::LineTimed;
}

} // namespace

LyricSearch::LyricSearch(ServiceTransport& transport, ServiceHosts hosts, LyricSearchListener& listener)
    : m_transport(transport)
    , m_hosts(std::move(hosts))
    , m_listener(listener)
{
    m_window = platform::create_window({ "VelmoraLyricSearch", {}, 0,
        [this](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam) {
            return on_message(message, wparam, lparam);
        } });
}

LyricSearch::~LyricSearch()
{
    platform::destroy_window(m_window);
}

bool LyricSearch::search(std::string const& artist, std::string const& title, SearchMode mode)
{
    // Raised before the artist is checked, so even a refused search makes the previous search's
    // replies stale.
    ++m_generation;
    m_mode = mode;
    m_title = std::string(common::trim(title));
    if (common::trim(artist).empty())
        return false;
    return send(window_artist_search_url(m_hosts, mode, artist), messages::SearchWindowArtistReply);
}

bool LyricSearch::choose_artist(std::int32_t artist_id)
{
    // The name is looked up in the last artist reply, whose records hold artist ids in song_id; an
    // unlisted id leaves it empty, and the request still goes out.
    m_artist_name.clear();
    for (auto const& artist : m_artists)
        if (artist.song_id == artist_id)
            m_artist_name = artist.artist;
    return send(window_title_search_url(m_hosts, m_mode, artist_id, m_title), messages::SearchWindowTitleReply);
}

bool LyricSearch::open(std::int32_t song_id)
{
    return send(window_lyrics_url(m_hosts, m_mode, song_id), messages::SearchWindowLyricReply);
}

void LyricSearch::cancel()
{
    // Only the generation moves: m_outstanding keeps counting the dropped requests until their
    // replies are released, so awaiting_reply() can stay true.
    ++m_generation;
    m_listener.working(false);
}

bool LyricSearch::send(UrlResult const& url, unsigned message)
{
    if (!url) {
        common::trace("lyric search: %s\r\n", url.error().c_str());
        return false;
    }
    std::string const tag = std::string(generation_tag) + std::to_string(m_generation);
    if (!m_transport.send(url->c_str(), m_window, message, tag.c_str(), 0, "", ""))
        return false;
    ++m_outstanding;
    m_listener.working(true);
    return true;
}

platform::LResult LyricSearch::on_message(unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    if (message == copied_reply) {
        if (m_copies.empty())
            return 0;
        // Moved out and popped before handle() runs, so a listener that loops messages inside
        // handle() can add or take further copies without touching this one.
        Reply const reply = std::move(m_copies.front());
        m_copies.pop_front();
        handle(reply);
        return 0;
    }
    if (message != messages::SearchWindowArtistReply && message != messages::SearchWindowTitleReply
        && message != messages::SearchWindowLyricReply)
        return 0;
    if (lparam == 0)
        return 0;
    // Inside the library's delivery: copy, release, and go on from the queue.
    auto const& record = *reinterpret_cast<TqsReply const*>(lparam);
    Reply copy;
    copy.message = message;
    copy.capacity = wparam;
    auto const generation = generation_of(record.tag1);
    copy.generation = generation.value_or(0);
    if (char const* text = http::body_text(record.body))
        copy.text = std::string(text);
    // Every reply, stale ones included, is released and uncounted before its generation is
    // compared.
    m_transport.release(record.handle);
    if (m_outstanding > 0)
        --m_outstanding;
    if (!generation || *generation != m_generation)
        return 0; // an earlier search's: nothing to do
    m_copies.push_back(std::move(copy));
    platform::post_message(m_window, copied_reply);
    return 0;
}

void LyricSearch::handle(Reply const& reply)
{
    // Checked again because cancel() or a new search may have raised the generation between the
    // post and now.
    if (reply.generation != m_generation) {
        common::trace("검색창에서 검색 결과가 나왔지만... 창이 닫혀 있으므로.. 데이터를 사용하지 않는다..\r\n");
        return;
    }
    m_listener.working(false);
    auto const text = reply.text ? accepted_body(reply.capacity, reply.text->c_str()) : std::nullopt;
    switch (reply.message) {
    case messages::SearchWindowArtistReply: {
        if (!text) {
            m_listener.nothing_found();
            return;
        }
        m_artists = parse_list(*text, ListShape::Artists);
        auto const artists = m_artists; // the listener may start another search meanwhile
        m_listener.artists_found(artists);
        // Chains to the title request only with exactly one artist, and only if the listener
        // neither cancelled nor started another search meanwhile.
        if (artists.size() == 1 && reply.generation == m_generation)
            choose_artist(artists.front().song_id);
        return;
    }
    case messages::SearchWindowTitleReply: {
        if (!text) {
            m_listener.nothing_found();
            return;
        }
        // The shape follows this search's mode; the word-timed shape also carries artist and
        // length.
        auto titles = parse_list(
            *text, m_mode == SearchMode::WordTimed ? ListShape::WordTimedTitles : ListShape::LineTimedTitles);
        // Line-timed lists name no artist: it is the one chosen.
        for (auto& title : titles)
            if (title.artist.empty())
                title.artist = m_artist_name;
        m_listener.titles_found(titles);
        return;
    }
    case messages::SearchWindowLyricReply: {
        // An absent body, one that accepted_body() refuses, or one that fails to decode reports
        // nothing_found().
        auto const decoded = text ? decode_lyric(form_of(m_mode), *text) : std::nullopt;
        if (!decoded) {
            m_listener.nothing_found();
            return;
        }
        m_listener.lyric_found(m_mode, *decoded, std::string(*text));
        return;
    }
    default:
        return;
    }
}

} // namespace velmora::service
