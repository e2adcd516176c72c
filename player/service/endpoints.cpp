/*
 * Builds the service's request URLs from a host and a path constant, adding parameters through a
 * private chaining wrapper around SpaceKeepingQueryBuilder. Each public builder makes one Request,
 * chains its parameters in the order the service reads them and asks for the URL last. The first
 * parameter the builder refuses turns the whole result into an error text. Statistics pings take
 * another route: a fixed table maps each ping to its path, and the statistics URL is a plain
 * concatenation with no query.
 */
#include "player/service/endpoints.h"

#include "player/service/query_builder.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace velmora::service {
namespace {

struct PingPath {
    StatisticsPing ping;
    std::string_view path;
};

// The one place a ping meets its path: statistics_path and all_pings both read this table, so a
// ping added to the enum but not here has no path and no URL.
constexpr std::array ping_paths {
    PingPath { StatisticsPing::SignatureFoundId, "/count/velmora/VelmoraSt302hs.asp" },
    PingPath { StatisticsPing::WordTimedFound, "/count/velmora/VelmoraSt303ts.asp" },
    PingPath { StatisticsPing::LineTimedLoaded, "/count/velmora/VelmoraSt304ls.asp" },
    PingPath { StatisticsPing::NothingFound, "/count/velmora/VelmoraSt305ttf.asp" },
    PingPath { StatisticsPing::SongStarted, "/count/velmora/VelmoraSt280ptn.asp" },
    PingPath { StatisticsPing::SearchBegins, "/count/velmora/VelmoraSt301ttn.asp" },
    PingPath { StatisticsPing::FileWordTimed, "/count/velmora/VelmoraSt300mk.asp" },
    PingPath { StatisticsPing::FileLineTimed, "/count/velmora/VelmoraSt290mk.asp" },
    PingPath { StatisticsPing::FileNoneSearched, "/count/velmora/VelmoraSt306lvf.asp" },
    PingPath { StatisticsPing::StartUp, "/count/velmora/vcount.asp" },
};

// Built at compile time from the table and in its order, so the span handed out by
// all_statistics_pings points at static storage and lists exactly the pings that have paths.
constexpr auto all_pings = [] {
    std::array<StatisticsPing, ping_paths.size()> pings {};
    for (std::size_t n = 0; n < ping_paths.size(); ++n)
        pings[n] = ping_paths[n].ping;
    return pings;
}();

// Collects the first refusal of a chain of additions, so a builder reads as a list of keys.
class Request {
public:
    // The builder starts from host plus path, and capacity bounds the query. The window searches
    // pass QueryBuilder::default_capacity instead of the request capacity.
    Request(std::string const& host, std::string_view path, std::size_t capacity = QueryBuilder::request_capacity)
        : m_builder(host + std::string(path), capacity)
    { }

    Request& encoded(char const* name, std::string const& value)
    {
        return check(name, m_builder.add_encoded(name, value.c_str()));
    }
    Request& encoded_keeping_spaces(char const* name, std::string const& value)
    {
        return check(name, m_builder.add_encoded_keeping_spaces(name, value.c_str()));
    }
    Request& raw(char const* name, std::string const& value)
    {
        return check(name, m_builder.add_raw(name, value.c_str()));
    }
    Request& number(char const* name, std::int32_t value) { return check(name, m_builder.add_number(name, value)); }

    // A recorded refusal wins over whatever the builder holds, so a partly built address is never
    // returned from here.
    UrlResult url() const
    {
        if (!m_error.empty())
            return std::unexpected(m_error);
        return *m_builder.full_url();
    }

private:
    // Every later addition in a chain is still attempted, but only the first failing name is kept,
    // giving a text such as "title" does not fit the N-byte query.
    Request& check(char const* name, AddResult result)
    {
        if (result != AddResult::Added && m_error.empty()) {
            m_error = '"';
            m_error += name;
            m_error += "\" does not fit the ";
            m_error += std::to_string(m_builder.capacity());
            m_error += "-byte query";
        }
        return *this;
    }

    SpaceKeepingQueryBuilder m_builder;
    std::string m_error;
};

// The word-timed mode goes to the lyrics host; any other mode goes to the new lyrics host.
std::string const& host_for(ServiceHosts const& hosts, SearchMode mode)
{
    return mode == SearchMode::WordTimed ? hosts.lyrics : hosts.new_lyrics;
}

} // namespace

// Linear search of the ten-entry table; a ping value with no entry yields nothing.
std::optional<std::string_view> statistics_path(StatisticsPing ping)
{
    for (auto const& entry : ping_paths)
        if (entry.ping == ping)
            return entry.path;
    return std::nullopt;
}

std::span<StatisticsPing const> all_statistics_pings()
{
    return all_pings;
}

// Negative lengths count as zero, and minutes are not capped: 185 seconds gives "0305", and 6005
// seconds gives "10005".
std::string length_text(int seconds)
{
    seconds = std::max(seconds, 0);
    char text[24];
    std::snprintf(text, sizeof text, "%.2d%.2d", seconds / 60, seconds % 60);
    return text;
}

UrlResult signature_lookup_url(ServiceHosts const& hosts, std::optional<std::string_view> signature)
{
    return Request(hosts.signature, paths::signature_lookup).raw("vHash", std::string(signature.value_or(""))).url();
}

UrlResult word_timed_search_url(ServiceHosts const& hosts, WordTimedSearch const& search)
{
    // Parameters go in the order name, title, stime, then hid for a present non-empty signature,
    // then the tag texts. The length is written by length_text, so a 185-second song sends
    // stime=0305.
    Request request(hosts.new_lyrics, paths::word_timed_search);
    request.encoded("name", search.artist)
        .encoded("title", search.title)
        .raw("stime", length_text(search.length_seconds));
    if (search.signature && !search.signature->empty())
        request.raw("hid", *search.signature);
    // The tag texts use the space-keeping encoding, while the cleaned search terms above use the
    // plain one.
    request.encoded_keeping_spaces("oname", search.tag_artist).encoded_keeping_spaces("otitle", search.tag_title);
    return request.url();
}

UrlResult word_timed_by_id_url(
    ServiceHosts const& hosts, std::int32_t song_id, std::optional<std::string_view> signature)
{
    Request request(hosts.new_lyrics, paths::word_timed_by_id);
    request.number("int_idx_title", song_id);
    if (signature && !signature->empty())
        request.raw("str_hashing_value", std::string(*signature));
    return request.url();
}

UrlResult line_timed_search_url(ServiceHosts const& hosts, std::string_view artist, std::string_view title)
{
    return Request(hosts.new_lyrics, paths::line_timed_search)
        .encoded("name", std::string(artist))
        .encoded("title", std::string(title))
        .url();
}

UrlResult line_timed_by_id_url(ServiceHosts const& hosts, std::int32_t song_id)
{
    return Request(hosts.new_lyrics, paths::line_timed_by_id).number("int_idx_title", song_id).url();
}

UrlResult window_artist_search_url(ServiceHosts const& hosts, SearchMode mode, std::string_view artist)
{
    auto const path
        = mode == SearchMode::WordTimed ? paths::window_artists_word_timed : paths::window_artists_line_timed;
    return Request(host_for(hosts, mode), path, QueryBuilder::default_capacity)
        .encoded("str_Singer", std::string(artist))
        .url();
}

UrlResult window_title_search_url(
    ServiceHosts const& hosts, SearchMode mode, std::int32_t artist_id, std::string_view title)
{
    auto const path = mode == SearchMode::WordTimed ? paths::window_titles_word_timed : paths::window_titles_line_timed;
    return Request(host_for(hosts, mode), path, QueryBuilder::default_capacity)
        .number("str_idx_singer", artist_id)
        .encoded("str_title", std::string(title))
        .url();
}

UrlResult window_lyrics_url(ServiceHosts const& hosts, SearchMode mode, std::int32_t song_id)
{
    auto const path = mode == SearchMode::WordTimed ? paths::window_lyrics_word_timed : paths::window_lyrics_line_timed;
    return Request(host_for(hosts, mode), path, QueryBuilder::default_capacity).number("int_idx_title", song_id).url();
}

UrlResult event_notice_url(ServiceHosts const& hosts)
{
    return Request(hosts.portal, paths::event_notice).url();
}

// An empty statistics host switches the pings off. Otherwise host and path are joined as they are,
// with no query.
std::optional<std::string> statistics_url(ServiceHosts const& hosts, StatisticsPing ping)
{
    auto const path = statistics_path(ping);
    if (!path || hosts.statistics.empty())
        return std::nullopt;
    return hosts.statistics + std::string(*path);
}

} // namespace velmora::service
