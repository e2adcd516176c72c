#include "tools/lyricsd/server.h"

#include "player/service/endpoints.h"
#include "player/service/scramble.h"
#include "tools/lyricsd/notice_reply.h"
#include "tools/lyricsd/reply_writer.h"

#include <charconv>
#include <httplib.h>
#include <mutex>

namespace velmora::lyricsd {
namespace {

namespace paths = service::paths;

constexpr char reply_type[] = "text/html; charset=utf-8";
constexpr int list_limit = 200;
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
    return path.find("tqs2") != std::string_view::npos || path.find("TQS2") != std::string_view::npos ? Form::WordTimed
                                                                                                      : Form::LineTimed;
}

} // namespace

struct Server::State {
    State(Catalogue catalogue_, ServerOptions options_)
        : catalogue(std::move(catalogue_))
        , options(std::move(options_))
        , http(options.front)
    { }

    Catalogue catalogue;
    ServerOptions options;
    FrontedServer http;
    std::mutex mutex; // one connection, shared by the server's threads

    using Handler = std::string (State::*)(httplib::Request const&);

    void route(std::string_view path, Handler handler)
    {
        http.Get(std::string(path), [this, handler](httplib::Request const& request, httplib::Response& response) {
            std::string body;
            {
                std::lock_guard lock(mutex);
                body = (this->*handler)(request);
            }
            response.set_content(body, reply_type);
        });
    }

    std::string signature_lookup(httplib::Request const& request)
    {
        auto const signature = value(request, "vHash");
        if (!signature)
            return {};
        if (signature->empty())
            return signature_missing_reply();
        if (!is_signature(*signature))
            return {};
        auto const id = catalogue.song_by_signature(uppercase(*signature));
        return id ? signature_found_reply(*id) : signature_missing_reply();
    }

    // The songs of a search by "name" and "title": nothing for a malformed query (no reply
    // at all), an empty list when the title is empty or nothing matches.
    std::optional<std::vector<Song>> searched_songs(httplib::Request const& request, Form form)
    {
        auto const artist = value(request, "name");
        auto const title = value(request, "title");
        if (!artist || !title)
            return std::nullopt;
        if (title->empty())
            return std::vector<Song> {};
        return catalogue.find_songs(*artist, *title, form, list_limit);
    }

    std::string word_timed_search(httplib::Request const& request)
    {
        auto const songs = searched_songs(request, Form::WordTimed);
        if (!songs)
            return {};
        if (songs->empty())
            return nothing_found_reply();
        return songs->size() == 1 ? word_timed_single_reply(songs->front()) : word_timed_list_reply(*songs);
    }

    std::string line_timed_search(httplib::Request const& request, service::ScrambleKind kind)
    {
        auto const songs = searched_songs(request, Form::LineTimed);
        if (!songs)
            return {};
        if (songs->empty())
            return nothing_found_reply();
        if (songs->size() > 1)
            return line_timed_list_reply(*songs);
        return line_timed_single_reply(songs->front(), service::scramble(kind, songs->front().lyric));
    }
    std::string line_timed_search(httplib::Request const& request)
    {
        return line_timed_search(request, service::ScrambleKind::LineTimed);
    }
    std::string legacy_search(httplib::Request const& request)
    {
        return line_timed_search(request, service::ScrambleKind::Legacy);
    }

    std::string lyrics_by_id(httplib::Request const& request, Form form)
    {
        auto const id = positive_id(request, "int_idx_title");
        if (!id)
            return {};
        auto const song = catalogue.song(*id, form);
        return song ? scrambled_lyric(*song, form) : std::string();
    }
    std::string word_timed_by_id(httplib::Request const& request) { return lyrics_by_id(request, Form::WordTimed); }
    std::string line_timed_by_id(httplib::Request const& request) { return lyrics_by_id(request, Form::LineTimed); }

    std::string legacy_lyrics(httplib::Request const& request)
    {
        auto const artist = value(request, "name");
        auto const title = value(request, "title");
        if (!artist || !title || title->empty())
            return {};
        auto const song = catalogue.any_song(*artist, *title);
        return song ? service::scramble(service::ScrambleKind::Legacy, song->lyric) : std::string();
    }

    std::string window_artists(httplib::Request const& request)
    {
        auto const artist = value(request, "str_Singer");
        if (!artist)
            return {};
        if (name_key(*artist).empty())
            return nothing_found_reply();
        auto const artists = catalogue.find_artists(*artist, form_of(request.path), list_limit);
        return artist_list_reply(artists);
    }

    std::string window_titles(httplib::Request const& request)
    {
        auto const artist_id = positive_id(request, "str_idx_singer");
        auto const title = value(request, "str_title");
        if (!artist_id || !title)
            return {};
        Form const form = form_of(request.path);
        auto const songs = catalogue.artist_songs(*artist_id, *title, form, list_limit);
        return title_list_reply(songs, form);
    }

    std::string notice(httplib::Request const& request)
    {
        return notice_reply(options.notice_id, options.notice_page, request.get_header_value("Host"));
    }

    std::string statistics(httplib::Request const&)
    {
        std::string text;
        for (auto const& [path, count] : catalogue.ping_counts())
            text += path + "\t" + std::to_string(count) + "\r\n";
        return text;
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
        route(paths::window_lyrics_word_timed, &State::word_timed_by_id);
        route(paths::legacy_search, &State::legacy_search);
        route(paths::legacy_lyrics, &State::legacy_lyrics);
        route(paths::event_notice, &State::notice);
        route("/admin/statistics", &State::statistics);
        for (auto ping : service::all_statistics_pings()) {
            std::string const path(*service::statistics_path(ping));
            http.Get(path, [this, path](httplib::Request const&, httplib::Response& response) {
                {
                    std::lock_guard lock(mutex);
                    (void)catalogue.count_ping(path);
                }
                response.set_content("<html><body>OK</body></html>", reply_type);
            });
        }
        if (options.static_folder)
            http.set_mount_point("/", options.static_folder->string());
    }
};

Server::Server(Catalogue catalogue, ServerOptions options)
    : m_state(std::make_unique<State>(std::move(catalogue), std::move(options)))
{
    m_state->routes();
}

Server::~Server() = default;

std::expected<int, std::string> Server::bind()
{
    auto& options = m_state->options;
    int const port = options.port == 0 ? m_state->http.bind_to_any_port(options.host)
                                       : (m_state->http.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port < 0)
        return std::unexpected("cannot listen on " + options.host + ":" + std::to_string(options.port));
    return port;
}

void Server::run()
{
    m_state->http.serve();
}

void Server::stop()
{
    m_state->http.stop();
}

} // namespace velmora::lyricsd
