/*
 * Builds a repeatable catalogue of made-up songs. Each song number passes through plain functions
 * to its artist, title, length, form and signature, and fill_catalogue gathers these into NewSong
 * records that go to add_songs in one call. A signature is splitmix64 of the song number for its
 * high half and of the number's bitwise complement for its low half, printed as 32 hexadecimal
 * digits. Word-timed songs get a lyric of their own that names title and singer, while line-timed
 * songs share one text that is made once.
 */
#include "bench/service/generated_catalogue.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace velmora::bench {
namespace {

std::string hexadecimal(std::uint64_t high, std::uint64_t low)
{
    char text[40];
    // Two zero-padded 16-digit halves, high half first: 32 characters and the terminator fit in
    // the 40-byte buffer.
    std::snprintf(text, sizeof text, "%016llX%016llX", static_cast<unsigned long long>(high),
        static_cast<unsigned long long>(low));
    return text;
}

// splitmix64: a well-spread 64-bit value of n.
std::uint64_t spread(std::uint64_t n)
{
    n += 0x9E3779B97F4A7C15ull;
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9ull;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBull;
    return n ^ (n >> 31);
}

std::string word_timed_lyric(int song)
{
    std::string text = "TQS_SYNC 1.0.0.0\r\nTitle=" + song_title(song) + "\r\nSinger=" + song_artist(song) + "\r\n";
    char line[128];
    for (int n = 0; n < 30; ++n) {
        // Line n starts at 1 s + 4 s × n and ends 3 s later; for n = 15, start is 61000 ms, which
        // prints as [01:01:000][01:04:000].
        int const start = 1000 + n * 4000;
        std::snprintf(line, sizeof line,
            "[%02d:%02d:%03d][%02d:%02d:%03d]Line %d of the song[00:00:000][00:00:000]\r\n", start / 60000,
            start / 1000 % 60, start % 1000, (start + 3000) / 60000, (start + 3000) / 1000 % 60, (start + 3000) % 1000,
            n + 1);
        text += line;
    }
    return text;
}

std::string line_timed_lyric()
{
    std::string text;
    char line[64];
    for (int n = 0; n < 30; ++n) {
        // The same starts in whole seconds; for n = 15, 1 + 60 = 61 s prints as [01:01:00].
        std::snprintf(
            line, sizeof line, "[%02d:%02d:00]Line %d of the song\r\n", (1 + n * 4) / 60, (1 + n * 4) % 60, n + 1);
        text += line;
    }
    return text;
}

} // namespace

bool is_word_timed(int song)
{
    // Last digits 0 to 6 are word-timed and 7 to 9 are line-timed, so song 8 falls back to a
    // line-timed lyric.
    return song % 10 < 7;
}

std::string song_artist(int song)
{
    return "Artist " + std::to_string(song / 10);
}

std::string song_title(int song)
{
    return "Title " + std::to_string(song);
}

int song_length(int song)
{
    return 120 + song % 200;
}

std::string song_signature(int song)
{
    return hexadecimal(spread(static_cast<std::uint64_t>(song)), spread(~static_cast<std::uint64_t>(song)));
}

std::string unknown_signature(int n)
{
    // The high half of a song's signature is spread(song); this one's is spread of a value no
    // song number takes.
    return hexadecimal(spread(0x8000'0000'0000'0000ull + static_cast<std::uint64_t>(n)), 0);
}

lyricsd::Stored<void> fill_catalogue(lyricsd::Catalogue& catalogue, int count)
{
    std::string const line_timed = line_timed_lyric();
    std::vector<lyricsd::NewSong> songs;
    // Reserving the full count up front lets the loop push every record without reallocating.
    songs.reserve(static_cast<std::size_t>(count));
    for (int song = 0; song < count; ++song) {
        bool const word_timed = is_word_timed(song);
        songs.push_back({ song_artist(song), song_title(song), song_length(song),
            word_timed ? lyricsd::Form::WordTimed : lyricsd::Form::LineTimed,
            word_timed ? std::optional(song_signature(song)) : std::nullopt,
            word_timed ? word_timed_lyric(song) : line_timed, "generated-" + std::to_string(song) });
    }
    return catalogue.add_songs(songs);
}

} // namespace velmora::bench
