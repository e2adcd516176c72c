/*
 * Exercises edit_file_safely and tail_start on files built byte by byte in a scratch directory,
 * using the RIFF, AIFF, ASF and ID3 helpers here and lyric trailers from the trailer builder. An
 * edit is a callback handed the path of a copy whose tail is already cut off. On success, the
 * edited copy with the tail put back replaces the file. On failure or refusal, the file keeps its
 * bytes. Each SafeEdit test ends by checking that the scratch directory holds one entry, so no
 * copy is left behind.
 */
#include "modules/lyrictag/safe_save.h"
#include "tests/common/scratch_directory.h"
#include "tests/player/lyrics/trailer_builder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::lyrictag {
namespace {

// Opens the file read-only and asks tail_start where the tail begins, given the kind and the
// file's size; the descriptor is closed before the offset is returned.
std::uint64_t tail_of(std::filesystem::path const& file, AudioKind kind)
{
    int descriptor = ::open(file.c_str(), O_RDONLY);
    auto size = std::filesystem::file_size(file);
    auto start = tail_start(descriptor, size, kind);
    ::close(descriptor);
    return start;
}

std::string little_endian32(std::size_t value)
{
    // Four bytes filled by put_int32 at offset 0 from the value cut to 32 bits; riff() uses it for
    // the size field, which is 12 for an empty chunk list.
    std::string bytes(4, '\0');
    lyrics::testing::put_int32(bytes, 0, static_cast<std::uint32_t>(value));
    return bytes;
}

// A RIFF file: a "junk" chunk and the given chunks, then bytes of no chunk after the container.
std::string riff(std::string const& chunks, std::string const& tail = "")
{
    // Twelve bytes of body come before the chunks: the form type and a junk chunk header with size
    // zero. The declared size counts the body only, so riff_with_tail("after") has 8 + 12 = 20
    // bytes of container and 25 in all, with the tail starting at 20.
    std::string const body = std::string("WAVEjunk\0\0\0\0", 12) + chunks;
    return "RIFF" + little_endian32(body.size()) + body + tail;
}

std::string riff_with_tail(std::string const& tail)
{
    return riff("", tail);
}

std::string tag_chunk(std::string const& data)
{
    // An eight-byte chunk header, then the data unpadded; four bytes of data give a twelve-byte
    // chunk.
    return "ID3 " + little_endian32(data.size()) + data;
}

// An edit as a tag editor makes it: a tag chunk added to the RIFF copy, the audio left alone.
FileEdit add_tag_chunk(std::string const& data)
{
    // Appends the chunk, then rewrites the RIFF size at offset 4 to the new length less the
    // eight-byte header: 20 + 12 = 32 bytes gives 24. Without the rewrite, the chunk would lie
    // past the declared end and count as tail.
    return [data](std::filesystem::path const& copy) -> std::expected<void, std::string> {
        std::string bytes = test::read_bytes(copy) + tag_chunk(data);
        lyrics::testing::put_int32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
        test::write_bytes(copy, bytes);
        return {};
    };
}

// An ID3v2.3 tag of `size` bytes in all.
std::string id3_tag(std::size_t size)
{
    // size counts the ten-byte header, so it must be at least 10. The body length is written seven
    // bits per byte, highest first: id3_tag(1000) has a 990-byte body, written as 0, 0, 7, 94,
    // since 7 × 128 + 94 = 990.
    std::size_t const body = size - 10;
    std::string tag = std::string("ID3\x03\0\0", 6);
    for (int shift : { 21, 14, 7, 0 })
        tag += static_cast<char>(body >> shift & 0x7F);
    return tag + std::string(body, '\0');
}

TEST(TailStart, TrailerOrBytesAfterTheContainer)
{
    test::ScratchDirectory scratch;
    auto file = scratch / "a.wav";
    test::write_bytes(file, riff_with_tail("after"));
    // The RIFF header declares 12 bytes of body, so a WAV's tail starts at 8 + 12 = 20 even when
    // nothing follows, as the check below shows.
    EXPECT_EQ(tail_of(file, AudioKind::Wav), 20u);
    EXPECT_EQ(tail_of(file, AudioKind::Mpeg), 25u); // only RIFF and AIFF declare their end
    test::write_bytes(file, riff_with_tail(""));
    EXPECT_EQ(tail_of(file, AudioKind::Wav), 20u);
    test::write_bytes(file,
        std::string("FORM\0\0\0\x04"
                    "AIFFxyz",
            15));
    // The FORM size of 4 covers the "AIFF" type only, so the container ends at 12 and "xyz" is
    // tail.
    EXPECT_EQ(tail_of(file, AudioKind::Aiff), 12u);

    auto layout = lyrics::testing::sample_trailer();
    layout.audio = std::string(100, 'a');
    test::write_bytes(file, lyrics::testing::build_trailer_file(layout));
    // With a trailer after 100 bytes of audio, the tail starts where the trailer does, at 100.
    EXPECT_EQ(tail_of(file, AudioKind::Mpeg), 100u);
}

class SafeEdit : public ::testing::Test {
protected:
    std::filesystem::path file() const { return m_scratch / "a.wav"; }
    // Counts every entry in the scratch directory; the tests expect 1, the song itself, after each
    // edit.
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_scratch.path()), {}));
    }

    test::ScratchDirectory m_scratch;
};

TEST_F(SafeEdit, TailIsSetAsideAndPutBack)
{
    // Nine bytes past the container that the edit must not see and that must come back after the
    // new chunk.
    test::write_bytes(file(), riff_with_tail("TAILBYTES"));
    ::chmod(file().c_str(), 0640);
    auto edited = edit_file_safely(
        file(), AudioKind::Wav, [](std::filesystem::path const& copy) -> std::expected<void, std::string> {
            // The copy handed to the edit holds only the container, with the tail cut off.
            EXPECT_EQ(test::read_bytes(copy), riff_with_tail(""));
            return add_tag_chunk("MORE")(copy);
        });
    ASSERT_TRUE(edited) << edited.error();
    EXPECT_EQ(test::read_bytes(file()), riff(tag_chunk("MORE"), "TAILBYTES"));
    struct stat status { };
    ::stat(file().c_str(), &status);
    // The replaced file keeps the original's permission bits.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeEdit, FailedEditLeavesTheOriginal)
{
    test::write_bytes(file(), riff_with_tail("x"));
    auto edited = edit_file_safely(
        file(), AudioKind::Wav, [](std::filesystem::path const& copy) -> std::expected<void, std::string> {
            // The copy is overwritten before the edit fails, so the original surviving shows the
            // copy is not moved into place on error.
            test::write_bytes(copy, "half written");
            return std::unexpected(std::string("disk trouble"));
        });
    ASSERT_FALSE(edited);
    // The edit's own message is carried in the returned error.
    EXPECT_NE(edited.error().find("disk trouble"), std::string::npos);
    EXPECT_EQ(test::read_bytes(file()), riff_with_tail("x"));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeEdit, LinksAreFollowedAndOddFilesRefused)
{
    test::write_bytes(file(), riff_with_tail(""));
    auto link = m_scratch / "link.wav";
    std::filesystem::create_symlink(file(), link);
    auto const append = add_tag_chunk("TAG!");
    // Edited through the link: the link stays a link and the target gets the new bytes.
    ASSERT_TRUE(edit_file_safely(link, AudioKind::Wav, append));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::read_bytes(file()), riff(tag_chunk("TAG!")));

    EXPECT_FALSE(edit_file_safely(m_scratch / "gone.wav", AudioKind::Wav, append));
    EXPECT_FALSE(edit_file_safely(m_scratch.path(), AudioKind::Wav, append));
    // Skipped for the superuser, whom permission bits do not stop.
    if (::geteuid() != 0) {
        ::chmod(file().c_str(), 0444);
        auto refused = edit_file_safely(file(), AudioKind::Wav, append);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("cannot be written"), std::string::npos);
        ::chmod(file().c_str(), 0644);
        ::chmod(m_scratch.path().c_str(), 0555); // no room for a copy
        EXPECT_FALSE(edit_file_safely(file(), AudioKind::Wav, append));
        ::chmod(m_scratch.path().c_str(), 0755);
    }
    EXPECT_EQ(test::read_bytes(file()), riff(tag_chunk("TAG!")));
}

TEST_F(SafeEdit, TrailerOffsetsFollowTheAudio)
{
    auto layout = lyrics::testing::sample_trailer();
    layout.audio = std::string(100, 'a');
    test::write_bytes(file(), lyrics::testing::build_trailer_file(layout));
    auto grow = [](std::filesystem::path const& copy) -> std::expected<void, std::string> {
        // Prepends a 1000-byte ID3 tag to the copy, which holds the audio without the trailer,
        // moving the audio 1000 bytes further in.
        test::write_bytes(copy, id3_tag(1000) + test::read_bytes(copy));
        return {};
    };
    ASSERT_TRUE(edit_file_safely(file(), AudioKind::Mpeg, grow));
    // The expected bytes are what the builder makes around the grown audio, so the trailer put
    // back must match one built for 1100 bytes of audio.
    layout.audio = id3_tag(1000) + std::string(100, 'a');
    EXPECT_TRUE(test::read_bytes(file()) == lyrics::testing::build_trailer_file(layout));
}

TEST_F(SafeEdit, RemovingTrailersLeavesTheAudioAsItWas)
{
    std::string const audio = riff_with_tail("");
    auto layout = lyrics::testing::sample_trailer();
    layout.audio = audio;
    layout.audio = lyrics::testing::build_trailer_file(layout); // a second trailer after the first
    test::write_bytes(file(), lyrics::testing::build_trailer_file(layout));
    EXPECT_TRUE(has_lyric_trailer(file()));
    auto untouched = [](std::filesystem::path const&) -> std::expected<void, std::string> { return {}; };
    // Remove strips both trailers while the edit leaves the copy as it is; the file ends as the
    // bare RIFF, with no trailer found afterwards.
    auto removed = edit_file_safely(file(), AudioKind::Wav, untouched, TrailerHandling::Remove);
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(test::read_bytes(file()), audio);
    EXPECT_FALSE(has_lyric_trailer(file()));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeEdit, TrailersNotLaidOutAsOneStay)
{
    auto layout = lyrics::testing::sample_trailer();
    layout.audio = std::string(100, 'a');
    auto const proper_size = lyrics::testing::build_trailer_file(layout).size();
    layout.timing_end = static_cast<std::uint32_t>(proper_size - 512 + 100); // into its closing bytes
    std::string const overlapping = lyrics::testing::build_trailer_file(layout);

    layout = lyrics::testing::sample_trailer();
    // The eight bytes written at offset 1000 sit where the chunk offsets below point.
    layout.audio = std::string(2000, 'a').replace(1000, 8, "LTAGSTAG");
    layout.line_chunk = 1000; // chunks inside the audio, far short of the closing bytes
    layout.timing_chunk = 1004;
    layout.timing_end = 1008;
    layout.line_count = 0;
    std::string const short_of_the_end = lyrics::testing::build_trailer_file(layout);

    layout = lyrics::testing::sample_trailer();
    layout.audio = riff_with_tail("");
    std::string claimed = lyrics::testing::build_trailer_file(layout);
    lyrics::testing::put_int32(claimed, 4, static_cast<std::uint32_t>(claimed.size() - 8)); // the RIFF claims it

    auto untouched = [](std::filesystem::path const&) -> std::expected<void, std::string> { return {}; };
    // has_lyric_trailer finds each layout, yet removal is refused and the file keeps its bytes.
    for (auto const& [bytes, kind] : { std::pair { overlapping, AudioKind::Mpeg },
             { short_of_the_end, AudioKind::Mpeg }, { claimed, AudioKind::Wav } }) {
        test::write_bytes(file(), bytes);
        ASSERT_TRUE(has_lyric_trailer(file()));
        EXPECT_FALSE(edit_file_safely(file(), kind, untouched, TrailerHandling::Remove));
        EXPECT_TRUE(test::read_bytes(file()) == bytes);
    }
    EXPECT_EQ(entries(), 1u);
}

std::string little_endian64(std::uint64_t value)
{
    // Low 32 bits first, then the high 32 bits.
    return little_endian32(value & 0xFFFFFFFF) + little_endian32(value >> 32);
}

// Sixteen-byte identifiers that asf() puts at the head of the header and data objects.
std::string const asf_header_guid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
std::string const asf_data_guid("\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);

std::string asf_object(std::string const& guid, std::string const& data)
{
    // The 64-bit size counts the 24-byte head (identifier and size) together with the data: "some
    // title" gives 34.
    return guid + little_endian64(24 + data.size()) + data;
}

// An ASF file: a header object holding the given objects (claiming their size and count unless
// told otherwise), then a data object.
std::string asf(std::vector<std::string> const& objects, std::int64_t size_error = 0, std::int64_t count_error = 0,
    std::string const& data_guid = asf_data_guid)
{
    std::string inside;
    for (auto const& object : objects)
        inside += object;
    // The header's own head is 30 bytes (identifier 16, size 8, count 4 and two more), so its size
    // is 30 plus its objects, shifted by size_error; the count is shifted by count_error. A
    // 40-byte data object, 64 bytes with its head, follows.
    return asf_header_guid + little_endian64(static_cast<std::uint64_t>(30 + inside.size() + size_error))
        + little_endian32(static_cast<std::size_t>(static_cast<std::int64_t>(objects.size()) + count_error))
        + std::string("\x01\x02", 2) + inside + asf_object(data_guid, std::string(40, 'd'));
}

// TagLib rewrites as much of an ASF file as its header claims: a header whose objects do not
// fill it exactly is refused before any edit.
TEST_F(SafeEdit, AsfHeadersThatDoNotAddUpAreRefused)
{
    std::string const description = asf_object(std::string(16, 'c'), "some title");
    std::string const properties = asf_object(std::string(16, 'p'), std::string(80, 'p'));
    struct Case {
        char const* name;
        std::string bytes;
    };
    // The "past its end" object claims 4000 bytes though it holds one, while the header's own size
    // and count are right.
    Case const cases[] = {
        { "claims more than its objects", asf({ description, properties }, 50) },
        { "claims less than its objects", asf({ description, properties }, -10) },
        { "claims more than the file", asf({ description }, 100'000) },
        { "counts an object too many", asf({ description, properties }, 0, 1) },
        { "counts an object too few", asf({ description, properties }, 0, -1) },
        { "holds an object past its end", asf({ description.substr(0, 16) + little_endian64(4000) + "x" }) },
        { "is not followed by the data", asf({ description }, 0, 0, std::string(16, 'x')) },
    };
    auto untouched = [](std::filesystem::path const&) -> std::expected<void, std::string> { return {}; };
    auto const wma = m_scratch / "a.wma";
    for (auto const& [name, bytes] : cases) {
        test::write_bytes(wma, bytes);
        // Each bad header is refused before the edit runs, and its file keeps its bytes.
        EXPECT_FALSE(edit_file_safely(wma, AudioKind::Asf, untouched)) << name;
        EXPECT_TRUE(test::read_bytes(wma) == bytes) << name;
    }
    test::write_bytes(wma, asf({ description, properties }));
    EXPECT_TRUE(edit_file_safely(wma, AudioKind::Asf, untouched));
}

// The copy replaces the original only with the original's audio in it: an edit that touches
// anything outside the tags is refused, whichever kind of file.
TEST_F(SafeEdit, EditsThatTouchTheAudioAreRefused)
{
    // Returns an edit that flips the lowest bit of the byte at the given offset.
    auto change_byte = [](std::size_t at) {
        return [at](std::filesystem::path const& copy) -> std::expected<void, std::string> {
            std::string bytes = test::read_bytes(copy);
            bytes[at] = static_cast<char>(bytes[at] ^ 1);
            test::write_bytes(copy, bytes);
            return {};
        };
    };
    // Returns an edit that drops the last length bytes of the copy.
    auto cut = [](std::size_t length) {
        return [length](std::filesystem::path const& copy) -> std::expected<void, std::string> {
            std::string const bytes = test::read_bytes(copy);
            test::write_bytes(copy, bytes.substr(0, bytes.size() - length));
            return {};
        };
    };
    // A WAV whose tag chunk comes before an eight-byte data chunk, so its last byte is a sample.
    std::string const wav = riff(tag_chunk("TAGS") + "data" + little_endian32(8) + "samples!");
    // A 100-byte ID3 tag before 500 bytes of audio; offset 100 is the first audio byte.
    std::string const mp3 = id3_tag(100) + std::string(500, 'm');
    std::string const wma = asf({ asf_object(std::string(16, 'c'), "title") });
    struct Case {
        char const* name;
        std::string bytes;
        AudioKind kind;
        FileEdit edit;
    };
    // Offset 4 is the RIFF size, and offset 16 is the low byte of the ASF header size, right after
    // its identifier.
    Case const cases[] = {
        { "a WAV sample", wav, AudioKind::Wav, change_byte(wav.size() - 1) },
        { "a WAV cut short", wav, AudioKind::Wav, cut(4) },
        { "the RIFF size", wav, AudioKind::Wav, change_byte(4) },
        { "an MP3 frame", mp3, AudioKind::Mpeg, change_byte(100) },
        { "an MP3 cut short", mp3, AudioKind::Mpeg, cut(250) },
        { "WMA data", wma, AudioKind::Asf, change_byte(wma.size() - 1) },
        { "the WMA header's size", wma, AudioKind::Asf, change_byte(16) },
    };
    auto const file = m_scratch / "song";
    for (auto const& [name, bytes, kind, edit] : cases) {
        test::write_bytes(file, bytes);
        // Every such edit is refused, and the file is left as written.
        EXPECT_FALSE(edit_file_safely(file, kind, edit)) << name;
        EXPECT_TRUE(test::read_bytes(file) == bytes) << name;
    }
    EXPECT_EQ(entries(), 1u);
}

} // namespace
} // namespace velmora::lyrictag
