// velmora-tool lyrics-upload FILE --service http://HOST:PORT: offers lyrics for a song to the
// lyrics service. The song is FILE (its signature through tonesig.so, its artist, title and
// length from its tags unless given); the lyric is --lyrics, else the lyric file beside FILE of
// the same name (.tqs, .lrc, .txt, in that order). Prints what the service made of it.

#include "common/codepage.h"
#include "common/file_io.h"
#include "common/printable_text.h"
#include "common/program_directory.h"
#include "platform/core/module.h"
#include "player/service/song_signature.h"
#include "player/service/song_tags.h"
#include "player/service/upload_sender.h"
#include "tools/velmora-tool/command.h"
#include "tools/velmora-tool/song_service_arguments.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace velmora::tool {
namespace {

constexpr char upload_usage[] = "lyrics-upload FILE --service http://HOST:PORT [--lyrics LYRIC_FILE] [--artist A] "
                                "[--title T] [--length SECONDS]";
// The largest lyric the service takes.
constexpr std::size_t largest_lyric = 256 * 1024;

// The lyric file beside the song: its name with a lyric extension.
std::optional<std::filesystem::path> lyric_beside(std::filesystem::path const& song)
{
    for (char const* extension : { ".tqs", ".lrc", ".txt", ".TQS", ".LRC", ".TXT" }) {
        auto candidate = song;
        candidate.replace_extension(extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

int fail(std::string const& message)
{
    std::fprintf(stderr, "velmora-tool: %s\n", message.c_str());
    return 1;
}

} // namespace

static int run_lyrics_upload(std::span<char const* const> arguments)
{
    char const* lyrics = nullptr;
    auto const parsed = parse_song_service_arguments(arguments, { { "--lyrics", &lyrics } });
    if (!parsed)
        return usage_error(upload_usage);
    std::filesystem::path const song_path = parsed->path;
    auto const lyric_path = lyrics ? std::optional(std::filesystem::path(lyrics)) : lyric_beside(song_path);
    if (!lyric_path)
        return fail("no lyric file beside " + song_path.string() + " (name one with --lyrics)");
    auto const bytes = common::read_whole_file(*lyric_path, largest_lyric);
    if (!bytes)
        return fail(lyric_path->string()
            + (bytes.error() == common::ReadFailure::Missing
                    ? ": no such file"
                    : ": unreadable, or larger than the service takes (256 KiB)"));

    service::SongTags const tags = service::read_song_tags(song_path);
    service::LyricsOffer offer;
    offer.artist = parsed->artist ? parsed->artist : tags.artist;
    offer.title = parsed->title ? parsed->title : tags.title;
    offer.length_seconds = tags.length_seconds;
    if (parsed->length) {
        std::string_view const text = parsed->length;
        auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), offer.length_seconds);
        if (error != std::errc() || end != text.data() + text.size())
            return usage_error(upload_usage);
    }
    // The service takes UTF-8 only: lyric files of older editors are converted as the player reads them.
    offer.lyric = common::text_file_to_utf8(*bytes);
    if (auto tonesig = platform::Module::load(common::program_directory() / "tonesig.so"))
        offer.signature = service::song_signature(song_path, tonesig->function<GetTonesig3Function>("GetTonesig3"));

    std::printf("offering %s for \"%s\" by \"%s\", %d s, signature %s\n", lyric_path->string().c_str(),
        common::printable(offer.title).c_str(), common::printable(offer.artist).c_str(), offer.length_seconds,
        offer.signature.value_or("(none)").c_str());
    auto const answer = service::send_lyrics_offer(parsed->service, offer);
    if (!answer)
        return fail(answer.error());
    switch (answer->outcome()) {
    case service::UploadOutcome::Accepted:
        std::printf("accepted as song %lld\n", static_cast<long long>(answer->id()));
        return 0;
    case service::UploadOutcome::Pending:
        std::printf("pending as contribution %lld, until the service's maintainers accept it\n",
            static_cast<long long>(answer->id()));
        return 0;
    case service::UploadOutcome::Refused:
        break;
    }
    std::printf("refused (%d): %s\n", answer->status, common::printable(answer->text).c_str());
    return 1;
}

// The name has a dash, which the registration macro's identifier cannot carry.
static CommandRegistrar const lyrics_upload_command { Command {
    "lyrics-upload", upload_usage, "offers a lyric file for a song to the lyrics service", run_lyrics_upload } };

} // namespace velmora::tool
