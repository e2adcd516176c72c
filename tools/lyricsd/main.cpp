// lyricsd: the reference lyrics service.
//
//   lyricsd import --db LOCATION DIR
//   lyricsd serve --db LOCATION [--host 127.0.0.1] --port N [--static DIR] [--workers N]
//                 [--notice-id ID --notice-page URL] [--trust-uploads | --no-uploads]
//                 [--max-pending N] [--max-pending-per-address N] [--trusted-proxies A,B]
//   lyricsd pending --db LOCATION [ID]
//   lyricsd accept --db LOCATION ID
//   lyricsd reject --db LOCATION ID
//
// LOCATION is a SQLite file, or a PostgreSQL database as "postgresql://...". serve prints
// "listening on http://HOST:PORT" once it accepts requests (with --port 0 the system picks the
// port) and stops cleanly on SIGINT or SIGTERM. A --notice-page that is a path ("/notice.html")
// names a page of this service's own --static folder.

#include "tools/lyricsd/catalogue.h"
#include "tools/lyricsd/contribution_commands.h"
#include "tools/lyricsd/importer.h"
#include "tools/lyricsd/server.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace velmora::lyricsd;

// Printed to stdout for --help, and to stderr after every usage error.
constexpr char usage[]
    = "usage: lyricsd import --db LOCATION DIR\n"
      "       lyricsd serve --db LOCATION [--host 127.0.0.1] --port N [--static DIR] [--workers N]\n"
      "                     [--notice-id ID --notice-page URL] [--trust-uploads | --no-uploads]\n"
      "                     [--max-pending N] [--max-pending-per-address N] [--trusted-proxies A,B]\n"
      "       lyricsd pending --db LOCATION [ID]\n"
      "       lyricsd accept --db LOCATION ID\n"
      "       lyricsd reject --db LOCATION ID\n"
      "LOCATION is a SQLite file or a PostgreSQL database (postgresql://USER@HOST:PORT/NAME).\n";

int usage_error(char const* problem)
{
    // Usage errors exit with 2; failures at run time return 1 in the run_ functions.
    std::fprintf(stderr, "lyricsd: %s\n%s", problem, usage);
    return 2;
}

// "--name value" pairs, "--flag"s and the remaining plain arguments.
struct Arguments {
    // Keys are full names with "--". std::less<> lets find take a char const* without building a
    // string. A repeated option keeps its last value.
    std::map<std::string, std::string, std::less<>> options;
    std::vector<std::string> flags;
    std::vector<std::string> plain;
    // Set when parse stopped at an unknown option or one without a value; arguments after it are
    // not read.
    std::string problem;

    std::string option(char const* name) const
    {
        // An absent option and one given as "" both come back empty, and callers treat both as
        // absent.
        auto found = options.find(name);
        return found == options.end() ? std::string() : found->second;
    }
    bool flag(std::string_view name) const { return std::ranges::find(flags, name) != flags.end(); }
};

Arguments parse(int argc, char** argv, std::initializer_list<std::string_view> known,
    std::initializer_list<std::string_view> known_flags = {})
{
    Arguments arguments;
    // Starts at 2: argv[0] is the program and argv[1] the command.
    for (int n = 2; n < argc; ++n) {
        std::string_view const argument = argv[n];
        // Anything without "--" is plain, so a stray value or "-h" after the command lands in
        // plain.
        if (!argument.starts_with("--")) {
            arguments.plain.emplace_back(argument);
            continue;
        }
        if (std::ranges::find(known_flags, argument) != known_flags.end()) {
            arguments.flags.emplace_back(argument);
            continue;
        }
        // An unknown "--" argument, or a known option in last place with no value after it, is a
        // problem.
        if (std::ranges::find(known, argument) == known.end() || n + 1 >= argc) {
            arguments.problem = "unknown option or missing value: " + std::string(argument);
            break;
        }
        // The next argument is taken as the value even if it starts with "--": "--db --port" sets
        // --db to "--port".
        arguments.options[std::string(argument)] = argv[++n];
    }
    return arguments;
}

// A whole decimal number from low to high, or nothing.
std::optional<long> number(std::string const& text, long low, long high)
{
    char* end = nullptr;
    // strtol accepts leading spaces and a sign (" +5" gives 5). The text.empty() test is needed
    // because on "" strtol leaves end at the terminating NUL, which would pass the *end check.
    long const value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high)
        return std::nullopt;
    return value;
}

std::vector<std::string> split_list(std::string const& text)
{
    std::vector<std::string> items;
    // Empty items are skipped and nothing is trimmed. "a,,b," gives {"a","b"}, "a, b" gives {"a","
    // b"}, and "" gives {}.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t const end = std::min(text.find(',', at), text.size());
        if (end > at)
            items.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return items;
}

int run_import(Arguments const& arguments)
{
    if (arguments.option("--db").empty() || arguments.plain.size() != 1)
        return usage_error("import needs --db LOCATION and one folder");
    auto catalogue = Catalogue::open(arguments.option("--db"));
    if (!catalogue) {
        std::fprintf(stderr, "lyricsd: %s\n", catalogue.error().c_str());
        return 1;
    }
    auto const report = import_folder(*catalogue, arguments.plain.front());
    for (auto const& problem : report.problems)
        std::fprintf(stderr, "lyricsd: skipped %s\n", problem.c_str());
    // value_or(0) prints 0 when the count cannot be had.
    auto const count = catalogue->song_count();
    std::printf("imported %d word-timed and %d line-timed songs; the catalogue holds %lld\n", report.word_timed,
        report.line_timed, static_cast<long long>(count.value_or(0)));
    // The status is 1 when any file was skipped, even though the other files were imported.
    return report.problems.empty() ? 0 : 1;
}

int run_serve(Arguments const& arguments)
{
    if (arguments.option("--db").empty() || arguments.option("--port").empty() || !arguments.plain.empty())
        return usage_error("serve needs --db LOCATION and --port N");
    ServerOptions options;
    if (!arguments.option("--host").empty())
        options.host = arguments.option("--host");
    // 0 lets the system choose the port; bind later reports the real one.
    auto const port = number(arguments.option("--port"), 0, 65535);
    if (!port)
        return usage_error("the port is a number from 0 to 65535");
    options.port = static_cast<int>(*port);
    if (!arguments.option("--static").empty())
        options.static_folder = arguments.option("--static");
    options.notice_id = arguments.option("--notice-id");
    options.notice_page = arguments.option("--notice-page");
    // notice_reply joins the id and page with "$@#", so that separator is not allowed inside the
    // id.
    if (options.notice_id.size() > 14 || options.notice_id.find("$@#") != std::string::npos)
        return usage_error("a notice id has at most 14 characters and no \"$@#\"");
    if (!arguments.option("--workers").empty()) {
        auto const workers = number(arguments.option("--workers"), 1, 256);
        if (!workers)
            return usage_error("--workers is a number from 1 to 256");
        // Must be set before Catalogue::open below, which opens one connection per worker.
        options.front.workers = static_cast<std::size_t>(*workers);
    }
    if (arguments.flag("--trust-uploads") && arguments.flag("--no-uploads"))
        return usage_error("--trust-uploads and --no-uploads exclude each other");
    // Uploads are on by default. --no-uploads turns them off, and --trust-uploads marks them
    // trusted.
    options.uploads = !arguments.flag("--no-uploads");
    options.upload_policy.trusted = arguments.flag("--trust-uploads");
    // Pairs each limit option with the policy field it sets. Each value given is read as 0 to
    // 10,000,000, which fits in an int.
    for (auto const& [name, limit] : { std::pair { "--max-pending", &options.upload_policy.limits.total },
             std::pair { "--max-pending-per-address", &options.upload_policy.limits.per_uploader } }) {
        if (arguments.option(name).empty())
            continue;
        auto const value = number(arguments.option(name), 0, 10'000'000);
        if (!value)
            return usage_error("the limits of pending contributions are numbers from 0 to 10000000");
        *limit = static_cast<int>(*value);
    }
    // Without --trusted-proxies the list is empty.
    options.trusted_proxies = split_list(arguments.option("--trusted-proxies"));

    // One connection for each worker: none waits for another's.
    auto catalogue = Catalogue::open(arguments.option("--db"), { .connections = options.front.workers });
    if (!catalogue) {
        std::fprintf(stderr, "lyricsd: %s\n", catalogue.error().c_str());
        return 1;
    }
    // Signals are taken by sigwait below, never by a handler on a server thread.
    sigset_t signals;
    // The mask is blocked before the Server and its thread exist. Threads made afterwards inherit
    // it, so SIGINT and SIGTERM stay pending until sigwait takes them on this thread.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Server server(std::move(*catalogue), options);
    // Binding happens before the thread starts and the line is printed, so "listening" appears
    // only once the socket is bound. bound holds the actual port, which matters with --port 0.
    auto const bound = server.bind();
    if (!bound) {
        std::fprintf(stderr, "lyricsd: %s\n", bound.error().c_str());
        return 1;
    }
    std::thread serving([&] { server.run(); });
    std::printf("listening on http://%s:%d\n", options.host.c_str(), *bound);
    // Flushed so that a reader on a pipe sees the line at once.
    std::fflush(stdout);
    int received = 0;
    // Waits for SIGINT or SIGTERM. The serving thread captures server by reference, so it must be
    // stopped and joined before this frame ends.
    sigwait(&signals, &received);
    server.stop();
    serving.join();
    return 0;
}

// pending, accept and reject: the catalogue, and the id when the command takes one.
int run_contribution_command(std::string_view command, Arguments const& arguments)
{
    // pending takes an optional id; accept and reject need exactly one.
    bool const needs_id = command != "pending";
    if (arguments.option("--db").empty() || arguments.plain.size() > 1 || (needs_id && arguments.plain.empty()))
        return usage_error(needs_id ? "this command needs --db LOCATION and one id" : "pending needs --db LOCATION");
    std::optional<std::int64_t> id;
    if (!arguments.plain.empty()) {
        // Ids run from 1 to the largest long.
        auto const parsed = number(arguments.plain.front(), 1, std::numeric_limits<long>::max());
        if (!parsed)
            return usage_error("an id is a positive number");
        id = *parsed;
    }
    // A single command needs only one connection.
    auto catalogue = Catalogue::open(arguments.option("--db"), { .connections = 1 });
    if (!catalogue) {
        std::fprintf(stderr, "lyricsd: %s\n", catalogue.error().c_str());
        return 1;
    }
    if (command == "pending")
        return id ? show_pending(*catalogue, *id, stdout) : list_pending(*catalogue, stdout);
    // id is set here: a missing id for accept or reject was refused above.
    return command == "accept" ? accept_pending(*catalogue, *id, stdout) : reject_pending(*catalogue, *id, stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage_error("no command");
    std::string_view const command = argv[1];
    // Help is recognised only in place of the command.
    if (command == "--help" || command == "-h") {
        std::printf("%s", usage);
        return 0;
    }
    Arguments arguments;
    if (command == "import")
        arguments = parse(argc, argv, { "--db" });
    else if (command == "serve")
        arguments = parse(argc, argv,
            { "--db", "--host", "--port", "--static", "--notice-id", "--notice-page", "--workers", "--max-pending",
                "--max-pending-per-address", "--trusted-proxies" },
            { "--trust-uploads", "--no-uploads" });
    else if (command == "pending" || command == "accept" || command == "reject")
        arguments = parse(argc, argv, { "--db" });
    else
        return usage_error("unknown command");
    // Parse problems are reported the same way for every command, before any catalogue is opened.
    if (!arguments.problem.empty())
        return usage_error(arguments.problem.c_str());
    if (command == "import")
        return run_import(arguments);
    if (command == "serve")
        return run_serve(arguments);
    return run_contribution_command(command, arguments);
}
