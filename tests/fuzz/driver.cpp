// A small, deterministic mutation driver for fuzz targets built with GCC, which lacks
// libFuzzer. It replays every seed, then mutates seeds (bit flips, byte edits, inserted
// "interesting" values, splices, truncations) for a bounded number of runs. A crash or a
// sanitizer report ends the process, and the last input is saved for replay.
//
//   target [--runs=N] [--seed=S] [seed files or directories...]
//   target --replay FILE

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// The target under test: every seed and every mutated input goes through this one function, and a
// property it breaks ends the whole process, so nothing after a failing call runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty input instead of
// an error, which then runs as an empty seed.
Bytes read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A directory is walked recursively and each regular file under it becomes one seed; a single
// regular file adds itself; any other path adds nothing.
void add_seeds(const std::filesystem::path& path, std::vector<Bytes>& seeds)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        for (auto const& entry : std::filesystem::recursive_directory_iterator(path, error))
            if (entry.is_regular_file())
                seeds.push_back(read_file(entry.path()));
    } else if (std::filesystem::is_regular_file(path, error)) {
        seeds.push_back(read_file(path));
    }
}

// Boundary values of 8, 16 and 32 bits, such as 0x7F/0x80 and 0x7FFFFFFF/0x80000000, where sign
// and overflow bugs show; edit case 4 copies one as four bytes in the host's byte order.
constexpr std::uint32_t interesting_values[] = {
    0,
    1,
    0x7F,
    0x80,
    0xFF,
    0x100,
    0x7FFF,
    0x8000,
    0xFFFF,
    0x10000,
    0x7FFFFFFF,
    0x80000000,
    0xFFFFFFFF,
};

class Mutator {
public:
    // The same seed gives the same sequence of edits, so together with main's pick generator a run
    // is repeatable from --seed alone.
    explicit Mutator(std::uint64_t seed)
        : m_random(seed)
    { }

    // Takes the input by value, so the seed in the list stays unchanged; applies 1 to 4 edits,
    // then caps the size, since inserts, duplications and splices can grow it.
    Bytes mutate(Bytes input, std::vector<Bytes> const& seeds)
    {
        int edits = 1 + static_cast<int>(below(4));
        for (int i = 0; i < edits; ++i)
            edit(input, seeds);
        if (input.size() > max_size)
            input.resize(max_size);
        return input;
    }

private:
    // One mebibyte (1,048,576 bytes).
    static constexpr std::size_t max_size = 1 << 20;

    // below(0) returns 0 instead of taking a modulo by zero, so edits on an empty input still have
    // a defined position.
    std::size_t below(std::size_t limit) { return limit == 0 ? 0 : m_random() % limit; }

    void edit(Bytes& input, std::vector<Bytes> const& seeds)
    {
        // Eight equally likely edits; values 7 and above all go to the default truncation.
        switch (below(8)) {
        case 0: // flip a bit
            if (!input.empty())
                input[below(input.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 1: // set a random byte
            if (!input.empty())
                input[below(input.size())] = static_cast<std::uint8_t>(m_random());
            break;
        case 2: // insert a byte that matters to text parsers
        {
            static constexpr char specials[] = "[]:@#\r\n\t =<>/0123456789\xFF\x81\xA1";
            // sizeof specials - 1 leaves the terminating NUL out of the choices; the position
            // ranges over 0..size, so this also appends and works on an empty input.
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(below(input.size() + 1)),
                static_cast<std::uint8_t>(specials[below(sizeof specials - 1)]));
            break;
        }
        case 3: // erase a run
            if (!input.empty()) {
                std::size_t at = below(input.size());
                // The run length is capped by the bytes after at, so the erase stays in bounds:
                // size 10 and at 7 give a count of 1 to 3.
                std::size_t count = 1 + below(std::min<std::size_t>(16, input.size() - at));
                input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                    input.begin() + static_cast<std::ptrdiff_t>(at + count));
            }
            break;
        case 4: // overwrite with an interesting little-endian value
            if (input.size() >= 4) {
                std::uint32_t value = interesting_values[below(std::size(interesting_values))];
                // Positions stop at size - 4, so all four bytes fit: a 4-byte input can only be
                // overwritten at position 0.
                std::memcpy(&input[below(input.size() - 3)], &value, 4);
            }
            break;
        case 5: // duplicate a run
            if (!input.empty() && input.size() < max_size / 2) {
                std::size_t at = below(input.size());
                std::size_t count = 1 + below(std::min<std::size_t>(64, input.size() - at));
                // The run is copied into its own vector first, because inserting a range of a
                // vector into itself would read through invalidated iterators.
                Bytes run(input.begin() + static_cast<std::ptrdiff_t>(at),
                    input.begin() + static_cast<std::ptrdiff_t>(at + count));
                input.insert(
                    input.begin() + static_cast<std::ptrdiff_t>(below(input.size() + 1)), run.begin(), run.end());
            }
            break;
        case 6: // splice with another seed
            if (!seeds.empty()) {
                Bytes const& other = seeds[below(seeds.size())];
                // Keeps a prefix of 0..size bytes of this input and appends a suffix of the other
                // seed; either part may be empty.
                std::size_t keep = below(input.size() + 1);
                std::size_t from = below(other.size() + 1);
                input.resize(keep);
                input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
            }
            break;
        default: // truncate
            // The new length is 0..size, so the input may become empty.
            input.resize(below(input.size() + 1));
            break;
        }
    }

    std::mt19937_64 m_random;
};

void save_crash_candidate(Bytes const& input)
{
    // Written before each run, so it holds the input that brought the process down.
    if (std::FILE* file = std::fopen("fuzz-last-input.bin", "wb")) {
        std::fwrite(input.data(), 1, input.size(), file);
        std::fclose(file);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Defaults when no --runs or --seed is given; a value strtol cannot read gives 0, which runs
    // the seeds only.
    long runs = 20000;
    std::uint64_t seed = 20261212;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--runs="))
            runs = std::strtol(argv[i] + 7, nullptr, 10);
        else if (argument.starts_with("--seed="))
            seed = std::strtoull(argv[i] + 7, nullptr, 10);
        else if (argument == "--replay" && i + 1 < argc) {
            // Replays one saved input and returns the target's result as the exit code; arguments
            // after the file are never read.
            Bytes input = read_file(argv[++i]);
            return LLVMFuzzerTestOneInput(input.data(), input.size());
        } else
            add_seeds(argv[i], seeds);
    }
    // With no seeds, one empty input stands in, so pick() % seeds.size() below never takes a
    // modulo by zero.
    if (seeds.empty())
        seeds.emplace_back();

    // Each seed runs once unchanged before mutation; these runs are not saved as crash candidates.
    for (auto const& input : seeds)
        LLVMFuzzerTestOneInput(input.data(), input.size());

    Mutator mutator(seed);
    // A second generator picks which seed to mutate, derived from the same seed so that one --seed
    // value fixes both sequences.
    std::mt19937_64 pick(seed ^ 0x9E3779B97F4A7C15ull);
    for (long run = 0; run < runs; ++run) {
        Bytes input = mutator.mutate(seeds[pick() % seeds.size()], seeds);
        save_crash_candidate(input);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    // Reaching here means no run ended the process, so the candidate file is removed; a file left
    // behind marks the input of a crash.
    std::remove("fuzz-last-input.bin");
    std::printf("fuzz: %zu seeds, %ld mutated inputs, no findings\n", seeds.size(), runs);
    return 0;
}
