// MD5 and SHA-1 throughput of tonesig.so beside md5sum and sha1sum, in one run:
//   - one 200 MiB file (GetTonesig2 against the peer on the same file);
//   - 400 blocks of 512 KiB, the size the player signs per song (GetTonesig2 on 400 files
//     against one peer invocation over the same 400 files; GetTonesig3 on the same blocks
//     in memory is shown as well).
// Prints MB/s of each side and the ratio ours/peer (goal: 0.9 or more).
//
//   bench_signature_throughput [WORK_FOLDER]

#include "bench/peer_timing.h"
#include "platform/core/module.h"
#include "signature/tonesig.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

using namespace velmora;

// 200 << 20 is 209,715,200 bytes, and 512 << 10 is 524,288 bytes. 400 blocks therefore also total
// 209,715,200 bytes, so the file runs and the block runs hash the same amount of data.
constexpr std::size_t large_size = 200u << 20;
constexpr std::size_t block_size = 512u << 10;
constexpr int block_count = 400;
constexpr int rounds = 3;

// Fills eight bytes per draw. A size that is not a multiple of eight would leave its tail as the
// vector's zero bytes; both sizes used here are multiples of eight.
std::vector<char> random_bytes(std::size_t size, unsigned seed)
{
    std::vector<char> bytes(size);
    std::mt19937_64 random(seed);
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        auto const value = random();
        std::memcpy(bytes.data() + at, &value, 8);
    }
    return bytes;
}

void write(std::filesystem::path const& path, char const* data, std::size_t size)
{
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream(path, std::ios::binary).write(data, static_cast<std::streamsize>(size));
}

void report(char const* what, double megabytes, bench::Pair const& times, char const* peer)
{
    // Throughput is megabytes divided by each side's time, and the ratio is ours over the peer's.
    // For example, 209.7 MB in 0.5 s against 0.4 s gives 419.4 against 524.3 MB/s, a ratio of
    // 0.80, which is flagged.
    double const ours = megabytes / times.ours;
    double const theirs = megabytes / times.peer;
    std::printf("%-34s ours %8.1f MB/s   %-8s %8.1f MB/s   ratio %.2f %s\n", what, ours, peer, theirs, ours / theirs,
        ours / theirs >= 0.9 ? "" : "(below 0.9)");
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path const folder
        = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "velmora-bench-signature";
    std::filesystem::create_directories(folder / "blocks");
    auto module = platform::Module::load(VELMORA_DIST_DIR "/tonesig.so");
    if (!module) {
        std::fprintf(stderr, "bench: %s\n", module.error().c_str());
        return 1;
    }
    auto* get_tonesig2 = module->function<GetTonesig2Function>("GetTonesig2");
    auto* get_tonesig3 = module->function<GetTonesig3Function>("GetTonesig3");

    // The scope frees the 200 MiB buffer once it is written, instead of holding it through every
    // timing.
    auto const large = folder / "large.bin";
    {
        auto const bytes = random_bytes(large_size, 1);
        write(large, bytes.data(), bytes.size());
    }
    // The blocks stay in memory for the GetTonesig3 run. block_list collects each path
    // single-quoted and space-separated, to be appended to the shell commands.
    auto const blocks = random_bytes(block_size * block_count, 2);
    std::string block_list;
    for (int n = 0; n < block_count; ++n) {
        auto const path = folder / "blocks" / ("block-" + std::to_string(n));
        write(path, blocks.data() + n * block_size, block_size);
        block_list += " '" + path.string() + "'";
    }
    // Both sides read from the page cache.
    bench::run_quietly("cat '" + large.string() + "'" + block_list);

    // Every timed call writes into this one 64-byte buffer, and its contents are never read.
    std::array<char, 64> output {};
    // The inner callable captures the algorithm by value because the outer lambda's parameter is
    // gone by the time best_of runs it.
    auto whole_file
        = [&](int algorithm) { return [&, algorithm] { get_tonesig2(large.c_str(), algorithm, output.data(), 64); }; };
    auto each_block_file = [&](int algorithm) {
        return [&, algorithm] {
            // Each path is rebuilt inside the timed loop, so building the paths counts in our time
            // along with opening the 400 files.
            for (int n = 0; n < block_count; ++n)
                get_tonesig2(
                    (folder / "blocks" / ("block-" + std::to_string(n))).c_str(), algorithm, output.data(), 64);
        };
    };
    auto peer = [&](char const* tool, std::string const& files) {
        // Captures copies of the tool name and the file list, so the returned command does not
        // depend on the arguments passed to peer.
        return [=] { bench::run_quietly(std::string(tool) + " " + files); };
    };

    double const large_megabytes = large_size / 1e6;
    // Decimal megabytes (1e6 bytes), so 209,715,200 bytes count as about 209.7 MB on both lines.
    double const block_megabytes = block_size * block_count / 1e6;
    std::string const quoted_large = "'" + large.string() + "'";
    std::printf("signature throughput, best of %d rounds\n", rounds);
    report("MD5, one 200 MiB file", large_megabytes,
        bench::best_of(rounds, whole_file(signature::AlgorithmMd5), peer("md5sum", quoted_large)), "md5sum");
    report("SHA-1, one 200 MiB file", large_megabytes,
        bench::best_of(rounds, whole_file(signature::AlgorithmSha1), peer("sha1sum", quoted_large)), "sha1sum");
    report("MD5, 400 files of 512 KiB", block_megabytes,
        bench::best_of(rounds, each_block_file(signature::AlgorithmMd5), peer("md5sum", block_list)), "md5sum");
    report("SHA-1, 400 files of 512 KiB", block_megabytes,
        bench::best_of(rounds, each_block_file(signature::AlgorithmSha1), peer("sha1sum", block_list)), "sha1sum");
    // Here our side hashes memory without opening files, while md5sum still reads the 400 files,
    // so this row is not a like-for-like comparison of file hashing.
    report("MD5, 400 blocks of 512 KiB in memory", block_megabytes,
        bench::best_of(
            rounds,
            [&] {
                // block_size is 524,288, which fits the int length that GetTonesig3 takes.
                for (int n = 0; n < block_count; ++n)
                    get_tonesig3(blocks.data() + n * block_size, static_cast<int>(block_size), signature::AlgorithmMd5,
                        output.data(), 64);
            },
            peer("md5sum", block_list)),
        "md5sum");
    std::filesystem::remove_all(folder);
    return 0;
}
