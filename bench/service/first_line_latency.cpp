// From a song's start to its first lyric line, as the player gets there: the player's lyric
// flow (search terms, the song signature through tonesig.so, the requests through TQSCom.so,
// the lyric loaded into the document and published) against lyricsd on loopback with 10,000
// catalogued songs. Prints, per path and overall, the median and 90th percentile of the whole
// time, of reading the signature, and of what follows it, beside the goal (median of 50 ms or
// less after the signature is read).
//
//   bench_first_line_latency [WORK_FOLDER]

#include "bench/peer_timing.h"
#include "bench/service/lookup_songs.h"
#include "common/language.h"
#include "common/messages.h"
#include "platform/core/message_loop.h"
#include "platform/core/module.h"
#include "player/controller/file_lyrics.h"
#include "player/controller/lyric_flow.h"
#include "player/controller/song_record.h"
#include "player/service/lookup_runner.h"
#include "player/service/song_signature.h"
#include "tests/lyricsd/lyricsd_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace velmora;

constexpr int song_count = 10'000;
constexpr int signed_files = 20;
constexpr int starts_per_path = 60;
constexpr double goal_ms = 50.0;

// The player's surroundings, quiet: no panels, no boxes.
class NoPanels final : public controller::PanelPort, public lyrics::LyricPanels {
public:
    platform::LResult send(std::string_view, unsigned message, platform::WParam, platform::LParam lparam) override
    {
        if (message == messages::PanelLyricTextList)
            delete reinterpret_cast<lyrics::LyricTextList*>(lparam);
        return 0;
    }
    platform::WindowHandle find(std::string_view) const override { return 0; }
    void lyric_status_changed(int, std::string const&) override { }
    void lyrics_written(std::string const&) override { }
    void current_line(int) override { }
    std::optional<std::string> edited_lyric_text() override { return std::nullopt; }
    std::optional<std::string> edited_song_path() override { return std::nullopt; }
};

class NoView final : public controller::PlayerView {
public:
    void show_playing(bool) override { }
    void show_song(controller::SongRecord const&) override { }
    void show_stopped() override { }
    void hide_play_bar_thumb() override { }
    void show_position(Position const&) override { }
    void show_channels(int) override { }
    bool shows_spectrum() const override { return false; }
    void show_spectrum(std::span<float const, 1024>) override { }
    void clear_spectrum() override { }
    void show_repeat(messages::RepeatMode) override { }
    void show_shuffle(bool) override { }
    void show_mute(bool) override { }
    void show_volume(int) override { }
    void show_info_text(std::string_view) override { }
    int message_box(std::string_view, std::string_view, unsigned) override { return 0; }
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

double milliseconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Timing {
    char const* path;
    std::vector<double> whole;
    std::vector<double> signature;
    std::vector<double> after;
};

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path const folder
        = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "velmora-bench-first-line";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    setenv("VELMORA_PROGRAM_DIR", VELMORA_DIST_DIR, 1); // the lyric-tag reader and tonesig.so
    setenv("VELMORA_TRACE", "", 1);
    auto tonesig = platform::Module::load(VELMORA_DIST_DIR "/tonesig.so");
    auto http = platform::Module::load(VELMORA_DIST_DIR "/TQSCom.so");
    if (!tonesig || !http) {
        std::fprintf(stderr, "bench: the program directory lacks tonesig.so or TQSCom.so\n");
        return 1;
    }
    auto* get_tonesig3 = tonesig->function<GetTonesig3Function>("GetTonesig3");

    // Audio-like files (the player reads 512 KiB of each): a few catalogued by signature.
    auto const made = bench::make_lookup_songs(folder, song_count, signed_files, 20261213, get_tonesig3);
    if (!made)
        return 1;
    std::vector<std::filesystem::path> const& files = *made;
    test::LyricsdProcess lyricsd(VELMORA_DIST_DIR "/lyricsd", folder / "catalogue.db");
    if (lyricsd.address().empty()) {
        std::fprintf(stderr, "bench: lyricsd did not start\n");
        return 1;
    }

    // The player's lyric parts, as the frame wires them (statistics off: pings are no part of
    // the way to the first line).
    common::LanguageTable texts;
    publication::SongPublication publication;
    publication.create("Velmora Bench First Line " + std::to_string(::getpid()));
    NoPanels panels;
    NoView view;
    platform::WindowHandle const owner = platform::create_window({ "BenchMain", {}, 0, {} });
    controller::FileLyrics file_lyrics({ .owner = owner,
        .panels = &panels,
        .lyric_panels = &panels,
        .view = &view,
        .publication = &publication,
        .texts = &texts });
    service::ModuleTransport transport(*http);
    auto hosts = service::ServiceHosts::all_at(lyricsd.address());
    hosts.statistics.clear();
    controller::LyricFlow flow({ .lyrics = &file_lyrics,
        .panels = &panels,
        .transport = &transport,
        .hosts = hosts,
        .total_play_time_ms = {} });

    // One song start: the flow from the start to the lyric's lines in the document. Every start
    // is of a file this run has not searched (a link of its own to the audio).
    int links = 0;
    auto start = [&](Timing& timing, std::filesystem::path const& audio, int number) {
        auto const file = folder / ("start-" + std::to_string(links++) + ".wav");
        std::filesystem::create_hard_link(audio, file);
        controller::SongRecord song = controller::song_record_for(file.string());
        controller::set_field(song.artist, "Artist " + std::to_string(number / 10));
        controller::set_field(song.title, "Title " + std::to_string(number));
        song.length_seconds = 120 + number % 200;
        flow.reset_displays(song.path);
        double const signature_ms
            = 1000 * bench::seconds_of([&] { (void)service::song_signature(file, get_tonesig3); });
        auto const began = std::chrono::steady_clock::now();
        flow.song_started(song);
        // Replies are handled inside the queue's wait, which nothing wakes afterwards: poll.
        platform::Message message;
        while (file_lyrics.document().lines().empty() && flow.searching()) {
            if (platform::peek_message(message))
                platform::dispatch_message(message);
            else
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        double const whole = milliseconds_since(began);
        if (file_lyrics.document().lines().empty())
            std::fprintf(stderr, "bench: song %d has no lyrics\n", number);
        timing.whole.push_back(whole);
        timing.signature.push_back(signature_ms);
        timing.after.push_back(std::max(whole - signature_ms, 0.0));
    };

    std::filesystem::path const unsigned_audio = files[signed_files];
    std::vector<Timing> timings { { "signature hit" }, { "word-timed search" }, { "line-timed fallback" } };
    for (int n = 0; n < starts_per_path; ++n) {
        int const signed_song = n % signed_files; // word-timed, signed
        int const searched = 100 + (n * 37 % 600) * 10 + 1; // word-timed (n % 10 == 1)
        int const fallback = 100 + (n * 53 % 600) * 10 + 8; // line-timed (n % 10 == 8)
        start(timings[0], files[static_cast<std::size_t>(signed_song)], signed_song);
        start(timings[1], unsigned_audio, searched);
        start(timings[2], unsigned_audio, fallback);
    }

    std::printf("song start to first lyric line against lyricsd on loopback, %d catalogued songs, %d starts per "
                "path\n",
        song_count, starts_per_path);
    std::printf("%-22s %18s %18s %22s\n", "", "whole (median/p90)", "signature", "after the signature");
    std::vector<double> all_after;
    for (auto const& timing : timings) {
        std::printf("%-22s %8.2f /%6.2f ms %8.2f /%6.2f ms %10.2f /%6.2f ms\n", timing.path,
            percentile(timing.whole, 0.5), percentile(timing.whole, 0.9), percentile(timing.signature, 0.5),
            percentile(timing.signature, 0.9), percentile(timing.after, 0.5), percentile(timing.after, 0.9));
        all_after.insert(all_after.end(), timing.after.begin(), timing.after.end());
    }
    double const median = percentile(all_after, 0.5);
    std::printf("%-22s median %.2f ms after the signature   goal %.0f ms %s\n", "all starts", median, goal_ms,
        median <= goal_ms ? "(met)" : "(missed)");
    platform::destroy_window(owner);
    std::filesystem::remove_all(folder);
    return 0;
}
