/*
 * Creates the benchmark's song files and catalogue from one seeded generator: it writes
 * signed_files + 1 files of 600,000 random bytes, then adds song_count songs to catalogue.db in a
 * single add_songs call. The generator is shared, so the file bytes are drawn before any random
 * signature and the same seed reproduces both. Word-timed songs get a signature: among the first
 * signed_files songs it is the real signature of the file with the same index, otherwise 32 random
 * hex digits. Line-timed songs get none.
 */
#include "bench/service/lookup_songs.h"

#include "tools/lyricsd/catalogue.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace velmora::bench {
namespace {

std::string const word_timed_lyric = "TQS_SYNC 1.0.0.0\r\nTitle=t\r\nSinger=s\r\n"
                                     "[00:01:000][00:01:500]Some[00:00:000][00:00:000] [00:01:600][00:02:000]words\r\n";
std::string const line_timed_lyric = "[00:01:00]Some words\r\n[00:02:00]More words";

std::string hex_signature(std::mt19937_64& random)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int n = 0; n < 32; ++n)
        text += digits[random() % 16];
    return text;
}

} // namespace

std::optional<std::vector<std::filesystem::path>> make_lookup_songs(std::filesystem::path const& folder, int song_count,
    int signed_files, std::uint64_t seed, std::function<GetTonesig3Function> const& get_tonesig3)
{
    std::mt19937_64 random(seed);
    std::vector<std::filesystem::path> files;
    // The bound is inclusive, so one more file is made than signed_files. Only songs below
    // signed_files take file signatures, so the last file's signature is never put in the
    // catalogue.
    for (int n = 0; n <= signed_files; ++n) {
        std::string bytes(600'000, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        files.push_back(folder / ("song-" + std::to_string(n) + ".wav"));
        std::ofstream(files.back(), std::ios::binary) << bytes;
    }
    auto catalogue = lyricsd::Catalogue::open((folder / "catalogue.db").string());
    if (!catalogue) {
        std::fprintf(stderr, "bench: cannot make the catalogue\n");
        return std::nullopt;
    }
    std::vector<lyricsd::NewSong> songs;
    for (int n = 0; n < song_count; ++n) {
        // Seven songs in ten are word-timed: n % 10 from 0 to 6. For example song 23 is word-timed
        // and song 28 is line-timed.
        bool const word_timed = n % 10 < 7;
        std::optional<std::string> signature;
        if (word_timed)
            signature = n < signed_files ? *service::song_signature(files[static_cast<std::size_t>(n)], get_tonesig3)
                                         : hex_signature(random);
        // Song 23, for example, becomes "Artist 2", "Title 23", 143 seconds, with the external key
        // "bench-23".
        songs.push_back({ "Artist " + std::to_string(n / 10), "Title " + std::to_string(n), 120 + n % 200,
            word_timed ? lyricsd::Form::WordTimed : lyricsd::Form::LineTimed, signature,
            word_timed ? word_timed_lyric : line_timed_lyric, "bench-" + std::to_string(n) });
    }
    if (auto added = catalogue->add_songs(songs); !added) {
        std::fprintf(stderr, "bench: cannot fill the catalogue: %s\n", added.error().c_str());
        return std::nullopt;
    }
    return files;
}

} // namespace velmora::bench
