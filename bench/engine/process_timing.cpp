// velmora_process_timing ROUNDS COMMAND...: whole-process timing of commands side by side, for
// the benchmarks that compare velmora-tool with peer programs.
//
// Each COMMAND is one argument whose words are split at spaces and run directly (no shell, so
// no shell start-up is counted), with standard output and error discarded. The commands run in
// turn, ROUNDS times, so a busy moment of the machine does not favour one of them. For each
// command, in order, one line: the median wall-clock milliseconds from fork to exit, and the
// median processor milliseconds (user and system time of the process, which a machine shared
// with other work disturbs far less).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Timing {
    double wall_ms;
    double processor_ms;
};

std::vector<std::string> words_of(char const* command)
{
    std::vector<std::string> words;
    std::istringstream stream(command);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Runs the command once; nothing when it could not run or did not exit with 0.
std::optional<Timing> run_once(std::vector<std::string> const& words)
{
    std::vector<char*> arguments;
    for (auto const& word : words)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return std::nullopt;
    auto wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    auto milliseconds
        = [](timeval time) { return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3; };
    return Timing { wall, milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime) };
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 2 ? std::atoi(argv[1]) : 0;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: velmora_process_timing ROUNDS COMMAND...\n");
        return 2;
    }
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) {
        commands.push_back(words_of(argv[i]));
        if (commands.back().empty()) {
            std::fprintf(stderr, "velmora_process_timing: command %d is empty\n", i - 1);
            return 2;
        }
    }
    std::vector<std::vector<double>> walls(commands.size());
    std::vector<std::vector<double>> processors(commands.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            auto timing = run_once(commands[i]);
            if (!timing) {
                std::fprintf(stderr, "velmora_process_timing: \"%s\" failed\n", argv[i + 2]);
                return 1;
            }
            walls[i].push_back(timing->wall_ms);
            processors[i].push_back(timing->processor_ms);
        }
    }
    for (std::size_t i = 0; i < commands.size(); ++i)
        std::printf("%.2f %.2f\n", median(walls[i]), median(processors[i]));
    return 0;
}
