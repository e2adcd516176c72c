// velmora-tool lyrics-search --service URL --artist A [--title T] [--mode word|line]: the lyric
// search window's search, through TQSCom.so. Prints the artists that match the name, then for
// each of them the songs the window would list:
//
//   artist<TAB>ID<TAB>NAME
//   title<TAB>ARTIST ID<TAB>SONG ID<TAB>TITLE<TAB>ARTIST<TAB>LENGTH     (artist and length: word-timed)
//
// Texts are printed in UTF-8. The exit code is 0 when at least one song was listed.

#include "common/codepage.h"
#include "common/messages.h"
#include "common/program_directory.h"
#include "platform/core/message_loop.h"
#include "player/service/lookup_runner.h"
#include "player/service/lyric_search.h"
#include "tools/velmora-tool/command.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora::tool {
namespace {

constexpr char search_usage[] = "lyrics-search --service http://HOST:PORT --artist A [--title T] [--mode word|line]";

struct SearchArguments {
    char const* service = nullptr;
    char const* artist = nullptr;
    char const* title = "";
    service::SearchMode mode = service::SearchMode::WordTimed;
};

std::optional<SearchArguments> parse(std::span<char const* const> arguments)
{
    SearchArguments parsed;
    for (std::size_t n = 0; n + 1 < arguments.size(); n += 2) {
        std::string_view const option = arguments[n];
        char const* value = arguments[n + 1];
        if (option == "--service")
            parsed.service = value;
        else if (option == "--artist")
            parsed.artist = value;
        else if (option == "--title")
            parsed.title = value;
        else if (option == "--mode" && (std::string_view(value) == "word" || std::string_view(value) == "line"))
            parsed.mode
                = std::string_view(value) == "word" ? service::SearchMode::WordTimed : service::SearchMode::LineTimed;
        else
            return std::nullopt;
    }
    if (arguments.size() % 2 != 0 || parsed.service == nullptr || parsed.artist == nullptr)
        return std::nullopt;
    return parsed;
}

std::string printable(std::string const& text)
{
    std::string utf8 = common::to_utf8(text);
    for (char& c : utf8)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return utf8;
}

std::string minutes_and_seconds(std::string const& mmss)
{
    int const seconds = service::length_text_seconds(mmss);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return mmss.empty() ? std::string() : std::string(text);
}

// Every artist is asked for its titles in turn, as if the user had picked each.
class Printer final : public service::LyricSearchListener {
public:
    void artists_found(std::vector<service::LyricSearchResult> const& artists) override
    {
        for (auto const& artist : artists) {
            std::printf("artist\t%d\t%s\n", artist.song_id, printable(artist.artist).c_str());
            m_waiting.push_back(artist.song_id);
        }
        // One artist: the search goes on by itself.
        if (artists.size() == 1)
            m_current = m_waiting.front(), m_waiting.clear();
        else
            next();
    }
    void titles_found(std::vector<service::LyricSearchResult> const& titles) override
    {
        for (auto const& title : titles) {
            std::printf("title\t%d\t%d\t%s\t%s\t%s\n", m_current, title.song_id, printable(title.title).c_str(),
                printable(title.artist).c_str(), minutes_and_seconds(title.length).c_str());
            ++m_listed;
        }
        next();
    }
    void lyric_found(service::SearchMode, std::string const&, std::string const&) override { next(); }
    void nothing_found() override { next(); }

    void set_search(service::LyricSearch* search) { m_search = search; }
    bool done() const { return m_done; }
    int listed() const { return m_listed; }

private:
    void next()
    {
        if (m_waiting.empty() || !m_search) {
            m_done = true;
            platform::post_message(0, messages::Null);
            return;
        }
        m_current = m_waiting.front();
        m_waiting.erase(m_waiting.begin());
        if (!m_search->choose_artist(m_current))
            next();
    }

    service::LyricSearch* m_search { nullptr };
    std::vector<std::int32_t> m_waiting;
    std::int32_t m_current { 0 };
    int m_listed { 0 };
    bool m_done { false };
};

} // namespace

static int run_lyrics_search(std::span<char const* const> arguments)
{
    auto const parsed = parse(arguments);
    if (!parsed)
        return usage_error(search_usage);
    auto http = platform::Module::load(common::program_directory() / "TQSCom.so");
    if (!http) {
        std::fprintf(stderr, "velmora-tool: %s\n", http.error().c_str());
        return 1;
    }
    service::ModuleTransport transport(*http);
    Printer printer;
    service::LyricSearch search(transport, service::ServiceHosts::all_at(parsed->service), printer);
    printer.set_search(&search);
    // Arguments arrive in UTF-8; the search sends texts of the active code page.
    if (!search.search(common::from_utf8(parsed->artist), common::from_utf8(parsed->title), parsed->mode)) {
        std::fprintf(stderr, "velmora-tool: the search could not be sent\n");
        return 1;
    }
    platform::Message message;
    while (!printer.done() && platform::get_message(message))
        platform::dispatch_message(message);
    return printer.listed() > 0 ? 0 : 1;
}

// The name has a dash, which the registration macro's identifier cannot carry.
static CommandRegistrar const lyrics_search_command { Command { "lyrics-search", search_usage,
    "the lyric search window's artist and title lists, for scripts", run_lyrics_search } };

} // namespace velmora::tool
