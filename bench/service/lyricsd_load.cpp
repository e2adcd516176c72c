// lyricsd under load: the player's full lookup (the signature lookup, then the searches and
// fetches that follow from each reply, decided by the player's own LyricRetrieval) from many
// clients at once, against a lyricsd on 127.0.0.1 over a catalogue of 100,000 generated songs,
// on SQLite and on PostgreSQL (a server the benchmark starts in a temporary folder). Prints
// lookups and requests per second and the 50th and 99th percentile of a lookup's time, for one
// client and for many, beside the goals: on SQLite at least 2,000 lookups/s with a p99 under
// 50 ms, and PostgreSQL within 2x of SQLite.
//
// The lookups take turns: a song found by its signature, one found by the word-timed search (its
// signature unknown), one found only by the line-timed fallback. Statistics pings are left out.
// Each phase stops after a number of lookups or a time, whichever comes first; nothing leaves the
// machine: lyricsd and PostgreSQL listen on 127.0.0.1 only.
//
//   bench_lyricsd_load [--songs N] [--clients N] [--lookups N] [--seconds S]
//                      [--store sqlite|postgresql|both] [WORK_FOLDER]

#include "bench/service/generated_catalogue.h"
#include "player/service/lyric_retrieval.h"
#include "tests/lyricsd/lyricsd_process.h"
#include "tests/lyricsd/postgres_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

struct Settings {
    int songs { 100'000 };
    int clients { 32 };
    int lookups { 20'000 }; // at most, per phase with many clients
    double seconds { 15 }; // at most, per phase
    int single_lookups { 2'000 }; // at most, with one client
    bool sqlite { true };
    bool postgres { true };
    std::filesystem::path folder { std::filesystem::temp_directory_path() / "velmora-bench-lyricsd-load" };
};

struct Figures {
    int clients { 0 };
    int lookups { 0 };
    long requests { 0 };
    int failed { 0 };
    double seconds { 0 };
    std::vector<double> milliseconds; // one per lookup

    double lookups_per_second() const { return seconds > 0 ? lookups / seconds : 0; }
    double percentile(double fraction) const
    {
        if (milliseconds.empty())
            return 0;
        auto sorted = milliseconds;
        std::ranges::sort(sorted);
        return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
    }
};

// The capacity the HTTP library's body buffer would report for a body: 10, doubled until the
// body fits with its NUL.
std::uintptr_t capacity_for(std::size_t size)
{
    std::uintptr_t capacity = 10;
    while (size >= capacity)
        capacity *= 2;
    return capacity;
}

// Lookup n: a song of the kind its turn asks for, spread over the catalogue.
service::SongQuery lookup_song(int n, int song_count)
{
    int const turn = n % 3;
    auto song
        = static_cast<int>((static_cast<std::uint64_t>(n) * 2654435761u) % static_cast<std::uint64_t>(song_count));
    while (bench::is_word_timed(song) != (turn < 2))
        song = (song + 1) % song_count;
    service::SongQuery query;
    query.path = "song-" + std::to_string(n);
    query.artist = query.tag_artist = bench::song_artist(song);
    query.title = query.tag_title = bench::song_title(song);
    query.length_seconds = bench::song_length(song);
    query.signature = turn == 0 ? bench::song_signature(song) : bench::unknown_signature(n);
    return query;
}

// One whole lookup on a kept-alive connection; whether it found lyrics.
bool run_lookup(httplib::Client& client, service::ServiceHosts const& hosts, std::size_t host_length,
    service::SongQuery const& query, long& requests)
{
    service::LyricRetrieval retrieval(hosts, query);
    auto outcome = retrieval.start();
    while (auto const* request = std::get_if<service::ServiceRequest>(&outcome.step)) {
        service::RequestKind const kind = request->kind;
        std::string const path = request->path;
        auto const reply = client.Get(request->url.substr(host_length).c_str());
        ++requests;
        bool const answered = reply && reply->status == 200;
        std::string const body = answered ? reply->body : std::string();
        outcome = retrieval.on_reply(
            kind, answered ? capacity_for(body.size()) : 0, answered ? body.c_str() : nullptr, path.c_str());
    }
    return std::holds_alternative<service::FoundLyrics>(outcome.step);
}

Figures run_phase(int port, int clients, int max_lookups, double max_seconds, int song_count)
{
    std::string const address = "http://127.0.0.1:" + std::to_string(port);
    auto const hosts = service::ServiceHosts::all_at(address);
    std::atomic<int> next { 0 };
    std::mutex merge;
    Figures figures;
    figures.clients = clients;
    auto const started = Clock::now();
    auto const deadline = started + std::chrono::duration<double>(max_seconds);
    std::vector<std::thread> threads;
    for (int n = 0; n < clients; ++n)
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_connection_timeout(10);
            client.set_read_timeout(10);
            std::vector<double> milliseconds;
            long requests = 0;
            int failed = 0;
            while (Clock::now() < deadline) {
                int const lookup = next.fetch_add(1);
                if (lookup >= max_lookups)
                    break;
                auto const query = lookup_song(lookup, song_count);
                auto const begun = Clock::now();
                failed += !run_lookup(client, hosts, address.size(), query, requests);
                milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
            }
            std::lock_guard lock(merge);
            figures.milliseconds.insert(figures.milliseconds.end(), milliseconds.begin(), milliseconds.end());
            figures.requests += requests;
            figures.failed += failed;
        });
    for (auto& thread : threads)
        thread.join();
    figures.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    figures.lookups = static_cast<int>(figures.milliseconds.size());
    return figures;
}

void print_row(char const* store, Figures const& figures)
{
    std::printf("%-11s %7d %8d %10.0f %11.0f %7.2f %7.2f %7d\n", store, figures.clients, figures.lookups,
        figures.lookups_per_second(), figures.seconds > 0 ? static_cast<double>(figures.requests) / figures.seconds : 0,
        figures.percentile(0.5), figures.percentile(0.99), figures.failed);
    std::fflush(stdout);
}

struct StoreRun {
    Figures single;
    Figures many;
    double fill_seconds { 0 };
};

// Fills the catalogue at the location, serves it with lyricsd and loads it.
std::optional<StoreRun> measure(char const* store, std::string const& location, Settings const& settings)
{
    StoreRun run;
    {
        auto catalogue = lyricsd::Catalogue::open(location);
        if (!catalogue) {
            std::fprintf(stderr, "bench: %s: %s\n", store, catalogue.error().c_str());
            return std::nullopt;
        }
        auto const begun = Clock::now();
        if (auto filled = bench::fill_catalogue(*catalogue, settings.songs); !filled) {
            std::fprintf(stderr, "bench: %s: cannot fill the catalogue: %s\n", store, filled.error().c_str());
            return std::nullopt;
        }
        run.fill_seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    }
    test::LyricsdProcess lyricsd(VELMORA_DIST_DIR "/lyricsd", location);
    auto const at = lyricsd.address().rfind(':');
    if (lyricsd.address().empty() || at == std::string::npos) {
        std::fprintf(stderr, "bench: %s: lyricsd did not start\n", store);
        return std::nullopt;
    }
    int const port = std::atoi(lyricsd.address().c_str() + at + 1);
    run_phase(port, 4, 400, settings.seconds, settings.songs); // warms the caches and the connections
    run.single = run_phase(port, 1, settings.single_lookups, settings.seconds, settings.songs);
    print_row(store, run.single);
    run.many = run_phase(port, settings.clients, settings.lookups, settings.seconds, settings.songs);
    print_row(store, run.many);
    return run;
}

std::optional<Settings> parse(int argc, char** argv)
{
    Settings settings;
    for (int n = 1; n < argc; ++n) {
        std::string_view const argument = argv[n];
        auto number = [&](int low, int high) -> std::optional<int> {
            if (n + 1 >= argc)
                return std::nullopt;
            int const value = std::atoi(argv[++n]);
            return value >= low && value <= high ? std::optional(value) : std::nullopt;
        };
        std::optional<int> value;
        if (argument == "--songs" && (value = number(100, 10'000'000)))
            settings.songs = *value;
        else if (argument == "--clients" && (value = number(1, 256)))
            settings.clients = *value;
        else if (argument == "--lookups" && (value = number(1, 1'000'000)))
            settings.lookups = *value;
        else if (argument == "--seconds" && (value = number(1, 300)))
            settings.seconds = *value;
        else if (argument == "--store" && n + 1 < argc) {
            std::string_view const store = argv[++n];
            settings.sqlite = store == "sqlite" || store == "both";
            settings.postgres = store == "postgresql" || store == "both";
            if (!settings.sqlite && !settings.postgres)
                return std::nullopt;
        } else if (!argument.starts_with("--"))
            settings.folder = argument;
        else
            return std::nullopt;
    }
    return settings;
}

} // namespace

int main(int argc, char** argv)
{
    auto const settings = parse(argc, argv);
    if (!settings) {
        std::fprintf(stderr,
            "usage: bench_lyricsd_load [--songs N] [--clients N] [--lookups N] [--seconds S] "
            "[--store sqlite|postgresql|both] [WORK_FOLDER]\n");
        return 2;
    }
    std::filesystem::remove_all(settings->folder);
    std::filesystem::create_directories(settings->folder);
    std::printf("lyricsd on 127.0.0.1, %d songs; lookups by signature, by word-timed search and by the "
                "line-timed fallback in turn; at most %d lookups and %.0f s per phase\n",
        settings->songs, settings->lookups, settings->seconds);
    std::printf("%-11s %7s %8s %10s %11s %7s %7s %7s\n", "store", "clients", "lookups", "lookups/s", "requests/s",
        "p50 ms", "p99 ms", "failed");

    std::optional<StoreRun> sqlite;
    std::optional<StoreRun> postgres;
    if (settings->sqlite)
        sqlite = measure("SQLite", (settings->folder / "catalogue.db").string(), *settings);
    std::string postgres_problem;
    if (settings->postgres) {
        test::PostgresServer server;
        auto const location = server.running()
            ? server.create_database("bench")
            : std::expected<std::string, std::string>(std::unexpected(server.problem()));
        if (location)
            postgres = measure("PostgreSQL", *location, *settings);
        else
            postgres_problem = location.error();
    }
    if (!postgres_problem.empty())
        std::printf("PostgreSQL: not measured: %s\n", postgres_problem.c_str());

    if (sqlite)
        std::printf("SQLite: catalogue of %d songs filled in %.1f s\n", settings->songs, sqlite->fill_seconds);
    if (postgres)
        std::printf("PostgreSQL: catalogue of %d songs filled in %.1f s\n", settings->songs, postgres->fill_seconds);
    if (sqlite) {
        bool const met = sqlite->many.lookups_per_second() >= 2000 && sqlite->many.percentile(0.99) < 50
            && sqlite->many.failed == 0;
        std::printf("goal, SQLite with %d clients: at least 2000 lookups/s with a p99 under 50 ms: %s\n",
            settings->clients, met ? "met" : "missed");
    }
    if (sqlite && postgres) {
        bool const met = postgres->many.lookups_per_second() * 2 >= sqlite->many.lookups_per_second()
            && postgres->many.failed == 0;
        std::printf("goal, PostgreSQL within 2x of SQLite's lookups/s: %s (%.2fx)\n", met ? "met" : "missed",
            postgres->many.lookups_per_second() > 0
                ? sqlite->many.lookups_per_second() / postgres->many.lookups_per_second()
                : 0.0);
    }
    std::filesystem::remove_all(settings->folder);
    return (settings->sqlite && !sqlite) || (settings->postgres && !postgres && postgres_problem.empty()) ? 1 : 0;
}
