// The media library's speed, in one run, on 10,000 tagged songs it makes itself (one short MP3
// made by ffmpeg, copied and tagged with TagLib; kept in the work folder for the next run):
//   - the first scan into an empty library beside a bare TagLib read of the same files (tags
//     and length), in files per second (goal: at least 0.8 of the bare read);
//   - the re-scan of the unchanged library (goal: under one second);
//   - search as you type: the browser's songs as someone types a title, one search per key
//     (goal: each under 10 ms).
//
//   bench_library_scan [WORK_FOLDER] [SONGS]

#include "modules/dLibrary/model/library_scan.h"

#include "bench/peer_timing.h"
#include "modules/PlayList/model/tag_reader.h"
#include "modules/dLibrary/model/song_listing.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <vector>

namespace {

using namespace velmora;
namespace fs = std::filesystem;

constexpr int rounds = 3;

std::string padded(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%05d", number);
    return text;
}

// The songs: titles of two words and a number, 250 artists with 10 albums each.
bool make_songs(fs::path const& folder, int count)
{
    fs::path const model = folder / "model.mp3";
    std::error_code error;
    fs::create_directories(folder / "songs", error);
    if (!fs::exists(model)
        && !bench::run_quietly(
            "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=1 -b:a 32k " + model.string()))
        return false;
    char const* words[] = { "Morning", "Evening", "Rain", "Light", "Night", "Drive", "River", "Stone", "Blue", "Summer",
        "Winter", "Dream", "Road", "Heart", "Sky", "Fire" };
    for (int index = 0; index < count; ++index) {
        fs::path const song = folder / "songs" / ("song" + padded(index) + ".mp3");
        if (fs::exists(song))
            continue;
        fs::copy_file(model, song, error);
        TagLib::FileRef file(song.c_str());
        if (file.isNull())
            return false;
        std::string const title = std::string(words[index % 16]) + " " + words[(index / 16) % 16] + " " + padded(index);
        file.tag()->setTitle(TagLib::String(title, TagLib::String::UTF8));
        file.tag()->setArtist(TagLib::String("Artist " + std::to_string(index % 250), TagLib::String::UTF8));
        file.tag()->setAlbum(TagLib::String("Album " + std::to_string(index % 2500), TagLib::String::UTF8));
        file.tag()->setTrack(static_cast<unsigned>(index % 12 + 1));
        file.save();
    }
    return true;
}

// The bare read: what a library needs of each file, straight from TagLib.
std::size_t bare_read(fs::path const& songs)
{
    std::size_t read = 0;
    for (auto const& entry : fs::directory_iterator(songs)) {
        TagLib::FileRef file(entry.path().c_str(), true, TagLib::AudioProperties::Average);
        if (file.isNull())
            continue;
        auto const title = file.tag()->title().to8Bit(true);
        auto const artist = file.tag()->artist().to8Bit(true);
        auto const album = file.tag()->album().to8Bit(true);
        read += !title.empty() + !artist.empty() + !album.empty()
            + (file.audioProperties() && file.audioProperties()->lengthInSeconds() >= 0);
    }
    return read;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path const folder = argc > 1 ? argv[1] : fs::temp_directory_path() / "velmora-bench-library";
    int const count = argc > 2 ? std::atoi(argv[2]) : 10'000;
    std::printf("making %d tagged songs in %s...\n", count, folder.c_str());
    if (!make_songs(folder, count)) {
        std::fprintf(stderr, "bench_library_scan: the songs could not be made\n");
        return 1;
    }
    fs::path const songs = folder / "songs";
    fs::path const database = folder / "library.db";
    library::TagReader const reader = playlist::read_tags;

    // The first scan (into an empty library each round) beside the bare read, alternating.
    bare_read(songs); // the files in the page cache for both sides
    std::size_t stored = 0;
    auto const first = bench::best_of(
        rounds,
        [&] {
            for (char const* suffix : { "", "-wal", "-shm" })
                fs::remove(database.string() + suffix);
            auto opened = library::LibraryDatabase::open(database);
            auto counts = library::scan_folders(*opened, { songs.string() }, reader);
            stored = counts ? counts->read : 0;
        },
        [&] { bare_read(songs); });
    double const ours = static_cast<double>(count) / first.ours;
    double const bare = static_cast<double>(count) / first.peer;
    std::printf("first scan      %6.0f files/s (%5.2f s)   bare TagLib read %6.0f files/s (%5.2f s)   ratio %.2f %s\n",
        ours, first.ours, bare, first.peer, ours / bare, ours / bare >= 0.8 ? "" : "(below 0.8)");
    if (stored != static_cast<std::size_t>(count))
        std::printf("  (stored %zu of %d songs)\n", stored, count);

    // The re-scan of the unchanged library.
    auto opened = library::LibraryDatabase::open(database);
    double rescan = 1e300;
    for (int round = 0; round < rounds; ++round)
        rescan = std::min(
            rescan, bench::seconds_of([&] { (void)library::scan_folders(*opened, { songs.string() }, reader); }));
    std::printf("re-scan         %6.3f s for %d unchanged songs %s\n", rescan, count, rescan < 1.0 ? "" : "(over 1 s)");

    // Search as you type: "r", "ri", "riv", ... as each key is pressed, in the browser's songs
    // by artist order (read once, when the browser shows the whole library).
    library::SongListing listing;
    double const reload = bench::seconds_of([&] { listing.reload(*opened, library::SongQuery {}); });
    std::string const typed = "river stone 01";
    double slowest = 0;
    std::size_t found = 0;
    for (std::size_t length = 1; length <= typed.size(); ++length) {
        double best = 1e300;
        for (int round = 0; round < rounds; ++round)
            best = std::min(best, bench::seconds_of([&] {
                listing.search(typed.substr(0, length));
                found = listing.songs().size();
            }));
        slowest = std::max(slowest, best);
    }
    std::printf("search as typed %6.2f ms at most per key over %zu keys (\"%s\" finds %zu) %s\n", slowest * 1000,
        typed.size(), typed.c_str(), found, slowest < 0.010 ? "" : "(over 10 ms)");
    std::printf("  (reading the whole library in artist order for the browser: %.2f ms)\n", reload * 1000);
    return 0;
}
