/*
 * Prints the pending contributions and carries out accept and reject, turning each result into an
 * exit code. Catalogue errors go to stderr through failed, and ids with nothing pending go through
 * not_found; both return 1. Every text from an upload passes through common::printable before it
 * is written.
 */
#include "tools/lyricsd/contribution_commands.h"

#include "common/printable_text.h"

#include <ctime>

namespace velmora::lyricsd {
namespace {

// list_pending asks the catalogue for at most this many entries.
constexpr int listed_at_most = 10'000;

std::string date_text(std::int64_t seconds)
{
    std::time_t const time = static_cast<std::time_t>(seconds);
    std::tm parts {};
    // The text stays "?" when gmtime_r cannot convert the seconds, so the date field is still
    // printed.
    char text[32] = "?";
    if (gmtime_r(&time, &parts))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Texts from uploads are printed with control characters escaped: they never steer a terminal.
void print_line(std::FILE* out, PendingContribution const& pending)
{
    Contribution const& contribution = pending.contribution;
    NewSong const& song = contribution.song;
    // The length is printed as minutes and zero-padded seconds: 185 seconds gives 3:05.
    std::fprintf(out, "%lld\t%s\t%s\t%s\t%d:%02d\t%s\t%s\n", static_cast<long long>(pending.id),
        song.form == Form::WordTimed ? "word-timed" : "line-timed", common::printable(contribution.uploader).c_str(),
        date_text(contribution.received).c_str(), song.length_seconds / 60, song.length_seconds % 60,
        common::printable(song.artist).c_str(), common::printable(song.title).c_str());
}

int failed(Stored<void> const& outcome)
{
    std::fprintf(stderr, "lyricsd: %s\n", outcome.error().c_str());
    return 1;
}

int not_found(std::int64_t id)
{
    std::fprintf(stderr, "lyricsd: no contribution %lld is pending\n", static_cast<long long>(id));
    return 1;
}

} // namespace

int list_pending(Catalogue& catalogue, std::FILE* out)
{
    auto const pending = catalogue.pending(listed_at_most);
    if (!pending)
        return failed(std::unexpected(pending.error()));
    for (auto const& one : *pending)
        print_line(out, one);
    return 0;
}

int show_pending(Catalogue& catalogue, std::int64_t id, std::FILE* out)
{
    auto const pending = catalogue.pending_one(id);
    if (!pending)
        return failed(std::unexpected(pending.error()));
    // The outer result fails only on a catalogue error; an empty inner value means nothing is
    // pending under this id.
    if (!*pending)
        return not_found(id);
    print_line(out, **pending);
    if (auto const& signature = (*pending)->contribution.song.signature)
        std::fprintf(out, "signature %s\n", common::printable(*signature).c_str());
    std::string lyric = (*pending)->contribution.song.lyric;
    // Removing every carriage return turns the stored CR LF breaks into single newlines before the
    // split.
    std::erase(lyric, '\r');
    // Line breaks stay; every other control character is shown escaped.
    std::string shown;
    // Because the bound includes size, the part after the last newline is printed too. "a\nb"
    // gives the lines a and b, a lyric ending in a newline ends with one blank line, and an empty
    // lyric prints one empty line.
    for (std::size_t at = 0; at <= lyric.size();) {
        std::size_t const end = std::min(lyric.find('\n', at), lyric.size());
        shown += common::printable(std::string_view(lyric).substr(at, end - at)) + "\n";
        at = end + 1;
    }
    std::fprintf(out, "\n%s", shown.c_str());
    return 0;
}

int accept_pending(Catalogue& catalogue, std::int64_t id, std::FILE* out)
{
    auto const accepted = catalogue.accept(id);
    if (!accepted)
        return failed(std::unexpected(accepted.error()));
    // An empty value means nothing was pending under this id; otherwise it holds the new song's
    // id.
    if (!*accepted)
        return not_found(id);
    std::fprintf(out, "accepted contribution %lld as song %lld\n", static_cast<long long>(id),
        static_cast<long long>(**accepted));
    return 0;
}

int reject_pending(Catalogue& catalogue, std::int64_t id, std::FILE* out)
{
    auto const rejected = catalogue.reject(id);
    if (!rejected)
        return failed(std::unexpected(rejected.error()));
    if (!*rejected)
        return not_found(id);
    std::fprintf(out, "rejected contribution %lld\n", static_cast<long long>(id));
    return 0;
}

} // namespace velmora::lyricsd
