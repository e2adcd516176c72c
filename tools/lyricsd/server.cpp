/*
 * Serves the lyrics endpoints over a FrontedServer. Server::State owns the catalogue, the options
 * and the HTTP server. routes() registers each endpoint, and most of them go through route(),
 * which runs a State member that returns Stored<std::string>. A catalogue error from that member
 * becomes 503 with an empty body, and a malformed query becomes an empty 200 reply, because
 * returning {} default-constructs an empty string. The statistics pings and the upload POST are
 * registered as separate handlers. bind() must come before run(), and stop() ends run() from
 * another thread.
 */
#include "tools/lyricsd/server.h"

#include "player/service/endpoints.h"
#include "player/service/lyrics_upload.h"
#include "player/service/scramble.h"
#include "tools/lyricsd/notice_reply.h"
#include "tools/lyricsd/reply_writer.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <httplib.h>

namespace velmora::lyricsd {
namespace {

namespace paths = service::paths;

constexpr char reply_type[] = "text/html; charset=utf-8";
constexpr int list_limit = 200;
// The player sends this marker in place of an empty value, so value() turns it into an empty
// string.
constexpr std::string_view empty_value = "*****";

// A query value: absent for a missing key, empty for the player's empty marker "*****".
std::optional<std::string> value(httplib::Request const& request, char const* key)
{
    if (!request.has_param(key))
        return std::nullopt;
    std::string text = request.get_param_value(key);
    if (text == empty_value)
        text.clear();
    return text;
}

std::optional<std::int64_t> positive_id(httplib::Request const& request, char const* key)
{
    // "*****" becomes empty text, which from_chars rejects, so it yields no id; "12a", "0" and
    // "-3" are rejected too.
    auto const text = value(request, key);
    if (!text)
        return std::nullopt;
    std::int64_t id = 0;
    auto const [end, error] = std::from_chars(text->data(), text->data() + text->size(), id);
    if (error != std::errc() || end != text->data() + text->size() || id <= 0)
        return std::nullopt;
    return id;
}

bool is_signature(std::string_view text)
{
    return text.size() == 32 && std::ranges::all_of(text, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

std::string uppercase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

Form form_of(std::string_view path)
{
    // Only the all-lowercase or all-uppercase spelling selects word-timed; a path containing
    // "Tqs2" is treated as line-timed.
    return path.find("tqs2") != std::string_view::npos || path.find("TQS2") != std::string_view::npos ? Form::WordTimed
                                                                                                      : Form::LineTimed;
}

ServerOptions with_upload_route(ServerOptions options)
{
    // Adds the upload path to the front's body routes, so its body is accepted up to
    // max_upload_bytes, while any body sent to another path is refused unread.
    if (options.uploads)
        options.front.body_routes.push_back({ "POST", std::string(service::paths::lyrics_upload), max_upload_bytes });
    return options;
}

// A store that fails answers 503 with an empty body, which the player takes for no reply.
void store_failed(httplib::Response& response, std::string const& error)
{
    // The error text goes only to stderr; the client gets no detail.
    std::fprintf(stderr, "lyricsd: the catalogue failed: %s\n", error.c_str());
    response.status = 503;
    response.set_content("", reply_type);
}

} // namespace

// The member order matters: http is built from options.front, so options (already given the upload
// route) must be declared and initialized before http.
struct Server::State {
    State(Catalogue catalogue_, ServerOptions options_)
        : catalogue(std::move(catalogue_))
        , options(with_upload_route(std::move(options_)))
        , http(options.front)
    { }

    Catalogue catalogue;
    ServerOptions options;
    FrontedServer http;

    using Handler = Stored<std::string> (State::*)(httplib::Request const&);

    void route(std::string_view path, Handler handler)
    {
        // The lambda captures this, so State must outlive the HTTP server. That holds because http
        // is a member of State.
        http.Get(std::string(path), [this, handler](httplib::Request const& request, httplib::Response& response) {
            auto const body = (this->*handler)(request);
            if (!body)
                return store_failed(response, body.error());
            response.set_content(*body, reply_type);
        });
    }

    Stored<std::string> signature_lookup(httplib::Request const& request)
    {
        // A missing vHash gets an empty reply, while "*****" (an empty value) gets the "@#HF" miss
        // reply.
        auto const signature = value(request, "vHash");
        if (!signature)
            return {};
        if (signature->empty())
            return signature_missing_reply();
        if (!is_signature(*signature))
            return {};
        // The lookup uses the uppercase form, so a lowercase and an uppercase spelling of the same
        // hex signature find the same song.
        auto const id = catalogue.song_by_signature(uppercase(*signature));
        if (!id)
            return std::unexpected(id.error());
        // The outer check is the store result and the inner one the optional id: a store error
        // returned above, and no match gives the miss reply.
        return *id ? signature_found_reply(**id) : signature_missing_reply();
    }

    // The songs of a search by "name" and "title": nothing for a malformed query (no reply
    // at all), an empty list when the title is empty or nothing matches.
    Stored<std::optional<std::vector<Song>>> searched_songs(httplib::Request const& request, Form form)
    {
        auto const artist = value(request, "name");
        auto const title = value(request, "title");
        // The outer Stored carries store errors, and the optional separates a malformed query
        // (nullopt) from a search whose result is empty.
        if (!artist || !title)
            return std::nullopt;
        if (title->empty())
            return std::vector<Song> {};
        // At most list_limit (200) songs are requested.
        return catalogue.find_songs(*artist, *title, form, list_limit);
    }

    Stored<std::string> word_timed_search(httplib::Request const& request)
    {
        auto const found = searched_songs(request, Form::WordTimed);
        if (!found)
            return std::unexpected(found.error());
        auto const& songs = *found;
        if (!songs)
            return {};
        if (songs->empty())
            return nothing_found_reply();
        // Exactly one match gets the single-song reply with its lyric; two or more get the list
        // reply.
        return songs->size() == 1 ? word_timed_single_reply(songs->front()) : word_timed_list_reply(*songs);
    }

    Stored<std::string> line_timed_search(httplib::Request const& request, service::ScrambleKind kind)
    {
        auto const found = searched_songs(request, Form::LineTimed);
        if (!found)
            return std::unexpected(found.error());
        auto const& songs = *found;
        if (!songs)
            return {};
        if (songs->empty())
            return nothing_found_reply();
        if (songs->size() > 1)
            return line_timed_list_reply(*songs);
        // Only a single match has its lyric scrambled, using the kind the caller chose; the legacy
        // endpoint runs the same line-timed search with the Legacy kind.
        return line_timed_single_reply(songs->front(), service::scramble(kind, songs->front().lyric));
    }
    Stored<std::string> line_timed_search(httplib::Request const& request)
    {
        return line_timed_search(request, service::ScrambleKind::LineTimed);
    }
    Stored<std::string> legacy_search(httplib::Request const& request)
    {
        return line_timed_search(request, service::ScrambleKind::Legacy);
    }

    Stored<std::string> lyrics_by_id(httplib::Request const& request, Form form)
    {
        auto const id = positive_id(request, "int_idx_title");
        if (!id)
            return {};
        auto const song = catalogue.song(*id, form);
        if (!song)
            return std::unexpected(song.error());
        // An id with no song gets the same empty reply as a malformed id.
        return *song ? scrambled_lyric(**song, form) : std::string();
    }
    Stored<std::string> word_timed_by_id(httplib::Request const& request)
    {
        return lyrics_by_id(request, Form::WordTimed);
    }
    Stored<std::string> line_timed_by_id(httplib::Request const& request)
    {
        return lyrics_by_id(request, Form::LineTimed);
    }

    Stored<std::string> legacy_lyrics(httplib::Request const& request)
    {
        auto const artist = value(request, "name");
        auto const title = value(request, "title");
        // An empty title gets an empty reply here, whereas the searches answer an empty title with
        // the "0@#" nothing-found reply.
        if (!artist || !title || title->empty())
            return {};
        auto const song = catalogue.any_song(*artist, *title);
        if (!song)
            return std::unexpected(song.error());
        return *song ? service::scramble(service::ScrambleKind::Legacy, (*song)->lyric) : std::string();
    }

    Stored<std::string> window_artists(httplib::Request const& request)
    {
        auto const artist = value(request, "str_Singer");
        if (!artist)
            return {};
        // When name_key reduces the name to empty, the reply is "0@#" and the catalogue is not
        // queried.
        if (name_key(*artist).empty())
            return nothing_found_reply();
        auto const artists = catalogue.find_artists(*artist, form_of(request.path), list_limit);
        if (!artists)
            return std::unexpected(artists.error());
        return artist_list_reply(*artists);
    }

    Stored<std::string> window_titles(httplib::Request const& request)
    {
        auto const artist_id = positive_id(request, "str_idx_singer");
        auto const title = value(request, "str_title");
        if (!artist_id || !title)
            return {};
        Form const form = form_of(request.path);
        // The title may be empty; it is passed to artist_songs unchanged.
        auto const songs = catalogue.artist_songs(*artist_id, *title, form, list_limit);
        if (!songs)
            return std::unexpected(songs.error());
        return title_list_reply(*songs, form);
    }

    Stored<std::string> notice(httplib::Request const& request)
    {
        // The Host header the client sent goes into the notice reply.
        return notice_reply(options.notice_id, options.notice_page, request.get_header_value("Host"));
    }

    Stored<std::string> statistics(httplib::Request const&)
    {
        auto const counts = catalogue.ping_counts();
        if (!counts)
            return std::unexpected(counts.error());
        std::string text;
        for (auto const& [path, count] : *counts)
            text += path + "\t" + std::to_string(count) + "\r\n";
        return text;
    }

    void upload(httplib::Request const& request, httplib::Response& response)
    {
        // A missing query key stays absent (nullopt) rather than becoming empty text, and the body
        // is the one the front let through up to the upload limit.
        UploadRequest const upload { value(request, "artist"), value(request, "title"), value(request, "length"),
            value(request, "signature"), request.get_header_value("Content-Type"), request.body };
        std::string const uploader = uploader_address(
            request.remote_addr, request.get_header_value("X-Forwarded-For"), options.trusted_proxies);
        auto const reply = take_upload(catalogue, upload, uploader, std::time(nullptr), options.upload_policy);
        // The status and text come straight from take_upload, sent as plain text rather than the
        // HTML type of the other replies.
        response.status = reply.status;
        response.set_content(reply.text, "text/plain; charset=utf-8");
    }

    void routes()
    {
        route(paths::signature_lookup, &State::signature_lookup);
        route(paths::word_timed_search, &State::word_timed_search);
        route(paths::word_timed_by_id, &State::word_timed_by_id);
        route(paths::line_timed_search, &State::line_timed_search);
        route(paths::line_timed_by_id, &State::line_timed_by_id);
        route(paths::window_artists_word_timed, &State::window_artists);
        route(paths::window_artists_line_timed, &State::window_artists);
        route(paths::window_titles_word_timed, &State::window_titles);
        route(paths::window_titles_line_timed, &State::window_titles);
        // The lyric window's word-timed lyrics share the by-id handler with the word-timed
        // endpoint.
        route(paths::window_lyrics_word_timed, &State::word_timed_by_id);
        route(paths::legacy_search, &State::legacy_search);
        route(paths::legacy_lyrics, &State::legacy_lyrics);
        route(paths::event_notice, &State::notice);
        route("/admin/statistics", &State::statistics);
        for (auto ping : service::all_statistics_pings()) {
            std::string const path(*service::statistics_path(ping));
            // Each ping path is captured by value so that the counter uses the exact path it was
            // registered under.
            http.Get(path, [this, path](httplib::Request const&, httplib::Response& response) {
                if (auto counted = catalogue.count_ping(path); !counted)
                    return store_failed(response, counted.error());
                response.set_content("<html><body>OK</body></html>", reply_type);
            });
        }
        // This is registered under the same condition as the body route in with_upload_route, so
        // the front admits upload bodies only when this handler exists.
        if (options.uploads)
            http.Post(std::string(service::paths::lyrics_upload),
                [this](httplib::Request const& request, httplib::Response& response) { upload(request, response); });
        if (options.static_folder)
            http.set_mount_point("/", options.static_folder->string());
    }
};

Server::Server(Catalogue catalogue, ServerOptions options)
    : m_state(std::make_unique<State>(std::move(catalogue), std::move(options)))
{
    // Routes are registered in the constructor, so they are in place before bind() and run().
    m_state->routes();
}

Server::~Server() = default;

std::expected<int, std::string> Server::bind()
{
    auto& options = m_state->options;
    // With port 0, bind_to_any_port returns the port it picked. Otherwise, for example with port
    // 8080, it returns 8080 on success and -1 on failure.
    int const port = options.port == 0 ? m_state->http.bind_to_any_port(options.host)
                                       : (m_state->http.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port < 0)
        return std::unexpected("cannot listen on " + options.host + ":" + std::to_string(options.port));
    return port;
}

void Server::run()
{
    // Blocks until stop() is called from another thread.
    m_state->http.serve();
}

void Server::stop()
{
    m_state->http.stop();
}

} // namespace velmora::lyricsd
