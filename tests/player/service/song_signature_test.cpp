/*
 * Checks where a song's signature block starts and what is signed. For .mp3 files, in any letter
 * case, an ID3 tag's declared size plus its 10-byte header is skipped. When the tag claims more
 * than the file holds, the block starts right after the header, and other files start at 0. The
 * signature must equal memory_md5_signature of up to signature_block_size bytes from that start,
 * or be absent when there is nothing to sign. FLAC, Opus and M4A files made with ffmpeg must keep
 * their signature when tags grow, and a FIFO must not block the reader.
 */
#include "player/service/song_signature.h"
#include "signature/signature.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <unistd.h>

namespace velmora::service {
namespace {

class SongSignature : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_folder); }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // A file of `size` random bytes, starting with `header`.
    std::filesystem::path write(char const* name, std::string const& header, std::size_t size)
    {
        std::string bytes = header;
        // Seeded with the size, so the bytes are the same on every run; m_bytes keeps them for
        // expected_from.
        std::mt19937 random(size);
        while (bytes.size() < size)
            bytes += static_cast<char>(random());
        auto const path = m_folder / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        m_bytes = bytes;
        return path;
    }

    std::string expected_from(std::size_t start)
    {
        // substr stops at the end of the data, so a file shorter than a block yields a shorter
        // block, as with the 1000-byte WAV below.
        std::string_view const block = std::string_view(m_bytes).substr(start, signature_block_size);
        return signature::memory_md5_signature({ reinterpret_cast<std::uint8_t const*>(block.data()), block.size() });
    }

    // Each size byte holds 7 bits. For example, 4096 is written as 0, 0, 0x20, 0 because 4096 >> 7
    // is 32 with nothing left in the low 7 bits.
    static std::string id3_header(std::uint32_t tag_size)
    {
        // "ID3", version, flags, then the size in four 7-bit bytes.
        return std::string("ID3\x03\x00\x00", 6) + static_cast<char>((tag_size >> 21) & 0x7F)
            + static_cast<char>((tag_size >> 14) & 0x7F) + static_cast<char>((tag_size >> 7) & 0x7F)
            + static_cast<char>(tag_size & 0x7F);
    }

    std::filesystem::path m_folder
        = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("song-signature-" + std::to_string(::getpid()));
    std::string m_bytes;
};

TEST_F(SongSignature, BlockStarts)
{
    // 4096 bytes of tag plus the 10-byte header: the block starts at 4106.
    EXPECT_EQ(signature_block_start(write("tagged.mp3", id3_header(4096), 8000)), 4106u);
    EXPECT_EQ(signature_block_start(write("TAGGED.MP3", id3_header(4096), 8000)), 4106u);
    // Only MP3 files are checked for ID3, so the same bytes under a .wav name start at 0.
    EXPECT_EQ(signature_block_start(write("tagged.wav", id3_header(4096), 8000)), 0u);
    EXPECT_EQ(signature_block_start(write("untagged.mp3", "RIFF", 8000)), 0u);
    // A tag of 100000 bytes cannot fit in 8000, so only the 10-byte header is skipped.
    EXPECT_EQ(signature_block_start(write("claims-too-much.mp3", id3_header(100000), 8000)), 10u);
    // Three bytes cannot hold a full ID3 header, so the block starts at 0.
    EXPECT_EQ(signature_block_start(write("short.mp3", "ID3", 3)), 0u);
    EXPECT_EQ(signature_block_start(m_folder / "missing.mp3"), 0u);
}

TEST_F(SongSignature, SignsTheFirst512KiBOfAudio)
{
    auto const tagged = write("big.mp3", id3_header(4096), 700'000);
    auto const block = read_signature_block(tagged);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), signature_block_size);
    // 700000 − 4106 bytes of audio exceed one block, so the whole block is signed.
    EXPECT_EQ(song_signature(tagged, &signature::get_tonesig3), expected_from(4106));

    auto const wav = write("small.wav", "RIFF", 1000);
    // Only 1000 bytes exist, so the signature covers all of them from offset 0.
    EXPECT_EQ(song_signature(wav, &signature::get_tonesig3), expected_from(0));
}

TEST_F(SongSignature, AbsentWhenNothingCanBeSigned)
{
    EXPECT_FALSE(song_signature(m_folder / "missing.wav", &signature::get_tonesig3));
    // The 20-byte tag and its header fill all 30 bytes, so no audio is left to sign.
    EXPECT_FALSE(song_signature(write("only-tag.mp3", id3_header(20), 30), &signature::get_tonesig3));
    // Without a signature function nothing is signed, even though the file has bytes.
    EXPECT_FALSE(song_signature(write("no-library.wav", "RIFF", 100), nullptr));
    EXPECT_FALSE(read_signature_block(m_folder / "missing.wav"));
}

// FLAC, Opus and M4A sign their audio alone: a tag that grows by kilobytes (lyrics written into
// the file) leaves the signature as it was, and the tag is not part of what is signed.
TEST_F(SongSignature, TagsOfTheNewerFormatsAreNotSigned)
{
    struct Case {
        char const* name;
        char const* codec;
    };
    // Needs ffmpeg on the PATH; each case makes 90 seconds of noise in one format.
    for (auto const& c : { Case { "song.flac", "-c:a flac" }, Case { "song.opus", "-c:a libopus -b:a 64k" },
             Case { "song.m4a", "-c:a aac -b:a 96k -movflags +faststart" },
             Case { "opus-named.ogg", "-c:a libopus -b:a 64k -f ogg" } }) {
        SCOPED_TRACE(c.name);
        auto const path = m_folder / c.name;
        // Noise, long enough that even Opus at 64 kbps has more than the 512 KiB signed.
        std::string const command = "ffmpeg -nostdin -v error -y -f lavfi -i \"anoisesrc=duration=90:amplitude=0.3\" "
            + std::string(c.codec) + " '" + path.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        auto const before = song_signature(path, &signature::get_tonesig3);
        ASSERT_TRUE(before);
        EXPECT_GT(signature_block_start(path), 0u);
        auto const block = read_signature_block(path);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->size(), signature_block_size);
        {
            TagLib::FileRef file(path.c_str());
            // TagLib opens .ogg files as Vorbis, which fails for Opus content, so the Opus reader
            // is opened by hand.
            if (file.isNull()) // an Opus file under an Ogg Vorbis name
                file = TagLib::FileRef(new TagLib::Ogg::Opus::File(path.c_str()));
            ASSERT_FALSE(file.isNull());
            auto properties = file.file()->properties();
            // A 20000-byte lyric grows the tag by kilobytes; the signature must not move with it.
            properties.replace("LYRICS", TagLib::StringList(TagLib::String(std::string(20000, 'l'))));
            properties.replace("TITLE", TagLib::StringList(TagLib::String("A title")));
            file.file()->setProperties(properties);
            ASSERT_TRUE(file.save());
        }
        EXPECT_EQ(song_signature(path, &signature::get_tonesig3), before);
    }
}

// A FIFO would keep the reader waiting for a writer: a child ended by an alarm should it hang.
TEST_F(SongSignature, FifoIsNotSigned)
{
    auto const fifo = m_folder / "pipe.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Runs in a death-test child. alarm(20) ends it with a signal if opening the FIFO blocks, so
    // the test fails instead of hanging.
    auto const sign = [&] {
        ::alarm(20);
        // _Exit ends the child at once with 0 only if both calls treat the FIFO as unsignable,
        // running no destructors or exit handlers.
        std::_Exit(signature_block_start(fifo) == 0 && !song_signature(fifo, &signature::get_tonesig3) ? 0 : 1);
    };
    EXPECT_EXIT(sign(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace velmora::service
