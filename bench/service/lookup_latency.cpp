// The player's lyric lookup against lyricsd on loopback with 10,000 catalogued songs, through
// the real tonesig.so and TQSCom.so: the song signature, then the requests of each path
// (signature hit, word-timed search, line-timed fallback). Prints the median and the 90th
// percentile of each path and overall beside the goal (median of 20 ms or less).
//
//   bench_lookup_latency [WORK_FOLDER]

#include "bench/peer_timing.h"
#include "bench/service/lookup_songs.h"
#include "platform/core/module.h"
#include "player/service/lookup_runner.h"
#include "player/service/song_signature.h"
#include "tests/lyricsd/lyricsd_process.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace velmora;

constexpr int song_count = 10'000;
constexpr int signed_files = 20;
constexpr int lookups_per_path = 100;
constexpr double goal_ms = 20.0;

struct Timing {
    char const* path;
    std::vector<double> milliseconds;
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path const folder
        = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "velmora-bench-lookup";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto tonesig = platform::Module::load(VELMORA_DIST_DIR "/tonesig.so");
    auto runner = service::LookupRunner::create(VELMORA_DIST_DIR);
    if (!tonesig || !runner) {
        std::fprintf(stderr, "bench: the program directory lacks tonesig.so or TQSCom.so\n");
        return 1;
    }
    auto* get_tonesig3 = tonesig->function<GetTonesig3Function>("GetTonesig3");

    // Audio-like files: a few are catalogued with their signatures, one is unknown.
    auto const made = bench::make_lookup_songs(folder, song_count, signed_files, 20261212, get_tonesig3);
    if (!made)
        return 1;
    std::vector<std::filesystem::path> const& files = *made;
    std::filesystem::path const unknown_file = files.back();

    test::LyricsdProcess lyricsd(VELMORA_DIST_DIR "/lyricsd", folder / "catalogue.db");
    if (lyricsd.address().empty()) {
        std::fprintf(stderr, "bench: lyricsd did not start\n");
        return 1;
    }
    auto const hosts = service::ServiceHosts::all_at(lyricsd.address());

    // One lookup as velmora-tool lyrics-lookup makes it: signature, then the requests.
    auto lookup = [&](std::filesystem::path const& file, int number) {
        service::SongQuery song;
        song.path = file.string();
        song.artist = song.tag_artist = "Artist " + std::to_string(number / 10);
        song.title = song.tag_title = "Title " + std::to_string(number);
        song.length_seconds = 120 + number % 200;
        song.signature = service::song_signature(file, get_tonesig3);
        auto const result = runner->run(hosts, song, false);
        if (!std::holds_alternative<service::FoundLyrics>(result.outcome))
            std::fprintf(stderr, "bench: song %d was not found\n", number);
    };

    std::vector<Timing> timings { { "signature hit" }, { "word-timed search" }, { "line-timed fallback" } };
    for (int n = 0; n < lookups_per_path; ++n) {
        int const signed_song = n % signed_files; // word-timed, signed
        int const searched = 100 + (n * 37 % 600) * 10 + 1; // word-timed (n % 10 == 1)
        int const fallback = 100 + (n * 53 % 600) * 10 + 8; // line-timed (n % 10 == 8)
        timings[0].milliseconds.push_back(
            1000 * bench::seconds_of([&] { lookup(files[static_cast<std::size_t>(signed_song)], signed_song); }));
        timings[1].milliseconds.push_back(1000 * bench::seconds_of([&] { lookup(unknown_file, searched); }));
        timings[2].milliseconds.push_back(1000 * bench::seconds_of([&] { lookup(unknown_file, fallback); }));
    }

    std::printf("lyric lookup against lyricsd on loopback, %d catalogued songs, %d lookups per path\n", song_count,
        lookups_per_path);
    std::vector<double> all;
    for (auto const& timing : timings) {
        std::printf("%-22s median %6.2f ms   p90 %6.2f ms\n", timing.path, percentile(timing.milliseconds, 0.5),
            percentile(timing.milliseconds, 0.9));
        all.insert(all.end(), timing.milliseconds.begin(), timing.milliseconds.end());
    }
    double const median = percentile(all, 0.5);
    std::printf("%-22s median %6.2f ms   goal %.0f ms %s\n", "all lookups", median, goal_ms,
        median <= goal_ms ? "(met)" : "(missed)");
    std::filesystem::remove_all(folder);
    return 0;
}
