// MD5 and SHA-1 against published vectors and against coreutils on random files, fed whole
// and in uneven pieces.

#include "signature/md5.h"
#include "signature/sha1.h"
#include "signature/signature.h"
#include "tests/support/command_output.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmora::signature {
namespace {

// Views the text as bytes in place; nothing is copied, so the view lives only as long as the text.
std::span<std::uint8_t const> bytes_of(std::string_view text)
{
    return { reinterpret_cast<std::uint8_t const*>(text.data()), text.size() };
}

// Digests the whole text in a single update and formats it with signature_text, which the vectors
// show as uppercase hex.
std::string md5_text(std::string_view text)
{
    Md5 md5;
    md5.update(bytes_of(text));
    return signature_text(md5.finish());
}

std::string sha1_text(std::string_view text)
{
    Sha1 sha1;
    sha1.update(bytes_of(text));
    return signature_text(sha1.finish());
}

TEST(Digest, PublishedVectors)
{
    struct Case {
        std::string_view input;
        std::string_view md5;
        std::string_view sha1;
    };
    // Each input is checked under both algorithms. The empty string tests padding of a message
    // with no data, and the last input runs past one 64-byte block.
    static constexpr Case cases[] = {
        { "", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709" },
        { "a", "0CC175B9C0F1B6A831C399E269772661", "86F7E437FAA5A7FCE15D1DDCB9EAEAEA377667B8" },
        { "abc", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D" },
        { "message digest", "F96B697D7CB7938D525A2F31AAF161D0", "C12252CEDA8BE8994D5FA0290A47231C1D16AAE3" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215EF0796A20BCAAAE116D3876C664A",
            "84983E441C3BD26EBAAE4AA1F95129E5E54670F1" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57EDF4A22BE3C955AC49DA2E2107B67A", "50ABF5706A150990A08B2C5EA40FA0E585554732" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(md5_text(c.input), c.md5) << c.input;
        EXPECT_EQ(sha1_text(c.input), c.sha1) << c.input;
    }
    // A million bytes in one update take many blocks through the compression loop; this case is
    // checked only for SHA-1.
    EXPECT_EQ(sha1_text(std::string(1'000'000, 'a')), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
}

TEST(Digest, SeedOffsetsTheInitialState)
{
    // A seed of 1 must move the digest of "abc" away from the unseeded value.
    Md5 seeded(1);
    seeded.update(bytes_of("abc"));
    EXPECT_NE(signature_text(seeded.finish()), md5_text("abc"));
}

std::string run_peer(std::string const& command)
{
    // md5sum and sha1sum print the lowercase digest, then a space and the file name. The text
    // before the first space is therefore kept and uppercased to match signature_text.
    std::string const output = test::run_command(command).output;
    std::string digest = output.substr(0, output.find(' '));
    for (char& c : digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

TEST(Digest, MatchesCoreutilsOnRandomFiles)
{
    // The process id in the folder name keeps concurrent runs of this test from sharing files.
    auto const folder
        = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("signature-random-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // A fixed seed makes both the file contents and the piece sizes repeat from run to run.
    std::mt19937 random(1321);
    // Sizes around the padding edges (55/56/63/64 bytes) and larger files of several blocks.
    for (std::size_t size : { 1, 55, 56, 63, 64, 65, 119, 120, 4097, 524'288, 2'000'003 }) {
        std::vector<std::uint8_t> data(size);
        for (auto& byte : data)
            byte = static_cast<std::uint8_t>(random());
        auto const path = folder / ("random-" + std::to_string(size));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<char const*>(data.data()), static_cast<std::streamsize>(data.size()));

        // Fed in uneven pieces, the digests must equal those of one whole update.
        Md5 md5;
        Sha1 sha1;
        for (std::size_t at = 0; at < size;) {
            // Pieces of 1 to 300 bytes, cut short at the end of the data, cross block boundaries
            // at uneven points.
            std::size_t const piece = std::min<std::size_t>(size - at, 1 + random() % 300);
            md5.update({ data.data() + at, piece });
            sha1.update({ data.data() + at, piece });
            at += piece;
        }
        // Quoting keeps a path with spaces as a single shell argument.
        std::string const quoted = "'" + path.string() + "'";
        EXPECT_EQ(signature_text(md5.finish()), run_peer("md5sum " + quoted)) << size;
        EXPECT_EQ(signature_text(sha1.finish()), run_peer("sha1sum " + quoted)) << size;
        // file_signature reads the file itself, and it is checked against the same tool output as
        // the streamed digests.
        EXPECT_EQ(file_signature(path.c_str(), AlgorithmMd5), run_peer("md5sum " + quoted)) << size;
        EXPECT_EQ(file_signature(path.c_str(), AlgorithmSha1), run_peer("sha1sum " + quoted)) << size;
    }
    // This line is reached after every size, because the checks above do not stop the test.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace velmora::signature
