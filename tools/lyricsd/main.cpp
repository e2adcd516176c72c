// lyricsd: the reference lyrics service.
//
//   lyricsd import --db FILE DIR
//   lyricsd serve --db FILE [--host 127.0.0.1] --port N [--static DIR]
//                 [--notice-id ID --notice-page URL]
//
// serve prints "listening on http://HOST:PORT" once it accepts requests (with --port 0 the
// system picks the port) and stops cleanly on SIGINT or SIGTERM. A --notice-page that is a
// path ("/notice.html") names a page of this service's own --static folder.

#include "tools/lyricsd/catalogue.h"
#include "tools/lyricsd/importer.h"
#include "tools/lyricsd/server.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace velmora::lyricsd;

constexpr char usage[] = "usage: lyricsd import --db FILE DIR\n"
                         "       lyricsd serve --db FILE [--host 127.0.0.1] --port N [--static DIR]\n"
                         "                     [--notice-id ID --notice-page URL]\n";

int usage_error(char const* problem)
{
    std::fprintf(stderr, "lyricsd: %s\n%s", problem, usage);
    return 2;
}

// "--name value" pairs and the remaining plain arguments.
struct Arguments {
    std::map<std::string, std::string, std::less<>> options;
    std::vector<std::string> plain;
    std::string problem;
};

Arguments parse(int argc, char** argv, std::initializer_list<std::string_view> known)
{
    Arguments arguments;
    for (int n = 2; n < argc; ++n) {
        std::string_view const argument = argv[n];
        if (!argument.starts_with("--")) {
            arguments.plain.emplace_back(argument);
            continue;
        }
        if (std::ranges::find(known, argument) == known.end() || n + 1 >= argc) {
            arguments.problem = "unknown option or missing value: " + std::string(argument);
            break;
        }
        arguments.options[std::string(argument)] = argv[++n];
    }
    return arguments;
}

int run_import(Arguments const& arguments)
{
    auto const database = arguments.options.find("--db");
    if (database == arguments.options.end() || arguments.plain.size() != 1)
        return usage_error("import needs --db FILE and one folder");
    auto catalogue = Catalogue::open(database->second);
    if (!catalogue) {
        std::fprintf(stderr, "lyricsd: %s\n", catalogue.error().c_str());
        return 1;
    }
    auto const report = import_folder(*catalogue, arguments.plain.front());
    for (auto const& problem : report.problems)
        std::fprintf(stderr, "lyricsd: skipped %s\n", problem.c_str());
    std::printf("imported %d word-timed and %d line-timed songs; the catalogue holds %lld\n", report.word_timed,
        report.line_timed, static_cast<long long>(catalogue->song_count()));
    return report.problems.empty() ? 0 : 1;
}

int run_serve(Arguments const& arguments)
{
    auto option = [&](char const* name) -> std::string {
        auto found = arguments.options.find(name);
        return found == arguments.options.end() ? std::string() : found->second;
    };
    if (option("--db").empty() || option("--port").empty() || !arguments.plain.empty())
        return usage_error("serve needs --db FILE and --port N");
    ServerOptions options;
    if (!option("--host").empty())
        options.host = option("--host");
    std::string const port_text = option("--port");
    char* end = nullptr;
    long const port = std::strtol(port_text.c_str(), &end, 10);
    if (*end != '\0' || port < 0 || port > 65535)
        return usage_error("the port is a number from 0 to 65535");
    options.port = static_cast<int>(port);
    if (!option("--static").empty())
        options.static_folder = option("--static");
    options.notice_id = option("--notice-id");
    options.notice_page = option("--notice-page");
    if (options.notice_id.size() > 14 || options.notice_id.find("$@#") != std::string::npos)
        return usage_error("a notice id has at most 14 characters and no \"$@#\"");

    auto catalogue = Catalogue::open(option("--db"));
    if (!catalogue) {
        std::fprintf(stderr, "lyricsd: %s\n", catalogue.error().c_str());
        return 1;
    }
    // Signals are taken by sigwait below, never by a handler on a server thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Server server(std::move(*catalogue), options);
    auto const bound = server.bind();
    if (!bound) {
        std::fprintf(stderr, "lyricsd: %s\n", bound.error().c_str());
        return 1;
    }
    std::thread serving([&] { server.run(); });
    std::printf("listening on http://%s:%d\n", options.host.c_str(), *bound);
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    serving.join();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage_error("no command");
    std::string_view const command = argv[1];
    if (command == "--help" || command == "-h") {
        std::printf("%s", usage);
        return 0;
    }
    if (command == "import") {
        auto const arguments = parse(argc, argv, { "--db" });
        return arguments.problem.empty() ? run_import(arguments) : usage_error(arguments.problem.c_str());
    }
    if (command == "serve") {
        auto const arguments
            = parse(argc, argv, { "--db", "--host", "--port", "--static", "--notice-id", "--notice-page" });
        return arguments.problem.empty() ? run_serve(arguments) : usage_error(arguments.problem.c_str());
    }
    return usage_error("unknown command");
}
