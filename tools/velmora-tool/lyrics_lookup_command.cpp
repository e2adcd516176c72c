// velmora-tool lyrics-lookup FILE --service http://HOST:PORT: the player's service lookup
// for one song, through tonesig.so and TQSCom.so, against one address for every lyrics host.
// Prints each request with the start of its reply, which path found what, and the lyric.

#include "common/codepage.h"
#include "common/program_directory.h"
#include "platform/core/module.h"
#include "player/service/lookup_runner.h"
#include "player/service/song_signature.h"
#include "player/service/song_tags.h"
#include "tools/velmora-tool/command.h"
#include "tools/velmora-tool/song_service_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace velmora::tool {
namespace {

constexpr char lookup_usage[]
    = "lyrics-lookup FILE --service http://HOST:PORT [--artist A] [--title T] [--length SECONDS]";

void print_outcome(service::LookupResult const& result)
{
    for (auto const& step : result.steps)
        std::printf("%s: %s\n  capacity %zu, reply \"%s\"\n", service::request_name(step.kind), step.url.c_str(),
            static_cast<std::size_t>(step.capacity), step.reply_head.substr(0, step.reply_head.find('\r')).c_str());
    for (auto ping : result.pings)
        std::printf("statistics ping %d\n", static_cast<int>(ping));
}

} // namespace

static int run_lyrics_lookup(std::span<char const* const> arguments)
{
    auto const parsed = parse_song_service_arguments(arguments);
    if (!parsed)
        return usage_error(lookup_usage);
    auto const folder = common::program_directory();
    auto runner = service::LookupRunner::create(folder);
    if (!runner) {
        std::fprintf(stderr, "velmora-tool: %s\n", runner.error().c_str());
        return 1;
    }
    // Texts reach the service converted from the active code page; tags are read as UTF-8.
    service::SongTags const tags = service::read_song_tags(parsed->path);
    service::SongQuery song;
    song.path = parsed->path;
    song.artist = song.tag_artist = common::from_utf8(parsed->artist ? parsed->artist : tags.artist);
    song.title = song.tag_title = common::from_utf8(parsed->title ? parsed->title : tags.title);
    song.length_seconds = parsed->length ? std::atoi(parsed->length) : tags.length_seconds;
    if (auto tonesig = platform::Module::load(folder / "tonesig.so"))
        song.signature = service::song_signature(parsed->path, tonesig->function<GetTonesig3Function>("GetTonesig3"));

    std::printf("song: \"%s\" by \"%s\", %d s, signature %s\n", song.title.c_str(), song.artist.c_str(),
        song.length_seconds, song.signature.value_or("(none)").c_str());
    auto const result = runner->run(service::ServiceHosts::all_at(parsed->service), song);
    print_outcome(result);
    if (auto const* found = std::get_if<service::FoundLyrics>(&result.outcome)) {
        std::printf("found %s lyrics by the %s\n\n%s\n",
            found->form == service::LyricForm::WordTimed ? "word-timed" : "line-timed",
            service::request_name(found->found_by), found->text.c_str());
        return 0;
    }
    std::printf(
        std::holds_alternative<service::UseFileLyrics>(result.outcome) ? "use the file's own lyrics\n" : "no lyrics\n");
    return 1;
}

// The name has a dash, which the registration macro's identifier cannot carry.
static CommandRegistrar const lyrics_lookup_command { Command { "lyrics-lookup", lookup_usage,
    "the player's lyric lookup for a file: signature, word-timed search, line-timed fallback", run_lyrics_lookup } };

} // namespace velmora::tool
