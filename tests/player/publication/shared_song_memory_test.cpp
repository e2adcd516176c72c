/*
 * Checks the shared song block byte for byte, reading it through a second raw mapping the way a
 * reader in another process would. SharedSongMemory owns the named block, while a
 * platform::SharedMemory of the same name gives the test an untyped view to compare offsets
 * against. The tests cover where each field lies, how over-long texts and data are cut, how the
 * reader copes with a length another writer left behind, what happens with no mapping or a
 * too-small one, and a read from a forked process.
 */
#include "block_name.h"
#include "common/codepage.h"
#include "player/publication/shared_song_memory.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <vector>

namespace velmora::publication::test {
namespace {

// Builds the integer little-endian from single bytes, so the check does not depend on the host's
// byte order. The top byte is widened to unsigned before the shift so it does not shift into the
// sign bit. For example, bytes 08 00 00 00 give 8.
std::int32_t raw_integer(std::byte const* block, std::size_t offset)
{
    std::uint8_t bytes[4];
    std::memcpy(bytes, block + offset, 4);
    return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24);
}

// Reads up to the first NUL, so the field under test must hold one.
std::string raw_text(std::byte const* block, std::size_t offset)
{
    return reinterpret_cast<char const*>(block + offset);
}

class SharedSongMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cutting texts on character boundaries follows the active code page, so the cases with
        // three-byte characters need UTF-8.
        common::set_active_code_page(common::CodePage::Utf8);
        ASSERT_TRUE(m_memory.create(test_block_name("memory")));
        // The raw view a reader in another process has.
        auto view = platform::SharedMemory::create(test_block_name("memory"), shared_song_block_size);
        // existed_before proves this second create opened the block m_memory made, not a fresh
        // one.
        ASSERT_TRUE(view && view->existed_before());
        m_view.emplace(std::move(*view));
    }
    std::byte const* raw() const { return m_view->data(); }

    SharedSongMemory m_memory;
    std::optional<platform::SharedMemory> m_view;
};

TEST_F(SharedSongMemoryTest, EveryFieldLiesAtItsDocumentedOffset)
{
    struct IntegerField {
        std::size_t offset;
        std::function<void(SharedSongMemory&, std::int32_t)> set;
        std::function<std::int32_t(SharedSongMemory const&)> get;
    };
    IntegerField const integers[] = {
        { 0, &SharedSongMemory::set_lyric_kind, &SharedSongMemory::lyric_kind },
        { 500012, &SharedSongMemory::set_total_time, &SharedSongMemory::total_time },
        { 500016, &SharedSongMemory::set_position, &SharedSongMemory::position },
        { 500020, &SharedSongMemory::set_volume, &SharedSongMemory::volume },
        { 566080, &SharedSongMemory::set_change_toggle, &SharedSongMemory::change_toggle },
        { 566344, &SharedSongMemory::set_play_state, &SharedSongMemory::play_state },
        { 566348, &SharedSongMemory::set_line_count, &SharedSongMemory::line_count },
    };
    // The value changes on each pass: -100, 703, -4918, 34429 and so on. Because every field gets
    // a different value, two fields sharing bytes would show up as a mismatch.
    std::int32_t value = -100;
    for (auto const& field : integers) {
        field.set(m_memory, value);
        EXPECT_EQ(raw_integer(raw(), field.offset), value) << field.offset;
        EXPECT_EQ(field.get(m_memory), value) << field.offset;
        value = value * -7 + 3;
    }

    m_memory.set_artist("Artist");
    m_memory.set_title("Title");
    m_memory.set_message("no lyric exists.");
    m_memory.set_data(std::string_view("USLT\0\0\0\x10", 8));
    EXPECT_EQ(raw_text(raw(), 565559), "Artist");
    EXPECT_EQ(raw_text(raw(), 565819), "Title");
    EXPECT_EQ(raw_text(raw(), 566084), "no lyric exists.");
    EXPECT_EQ(raw_integer(raw(), 8), 8);
    EXPECT_EQ(std::memcmp(raw() + 12, "USLT\0\0\0\x10", 8), 0);
    EXPECT_EQ(m_memory.data_length(), 8);
    EXPECT_EQ(m_memory.data().size(), 8u);
    // The fields the player never writes stay zero.
    EXPECT_EQ(raw_integer(raw(), 4), 0);
    // These are the byte just past volume (500020 + 4) and the byte just before artist.
    EXPECT_EQ(raw()[500024], std::byte(0));
    EXPECT_EQ(raw()[565558], std::byte(0));
}

TEST_F(SharedSongMemoryTest, LongTextsAndDataAreCutToTheirFields)
{
    m_memory.set_title("kept");
    m_memory.set_change_toggle(1);
    m_memory.set_play_state(2);

    struct Case {
        std::function<void(std::string_view)> set;
        std::size_t offset;
        std::size_t size;
    };
    Case const cases[] = {
        { [&](std::string_view text) { m_memory.set_artist(text); }, 565559, 260 },
        { [&](std::string_view text) { m_memory.set_message(text); }, 566084, 260 },
    };
    // Each of these fields is 260 bytes, so at most 259 bytes of text fit before the terminating
    // NUL.
    for (auto const& [set, offset, size] : cases) {
        set(std::string(400, 'a'));
        EXPECT_EQ(raw_text(raw(), offset), std::string(size - 1, 'a')) << offset;
        // A three-byte character that would straddle the end is left out whole.
        set(std::string(size - 3, 'b') + "\xEA\xB0\x80");
        EXPECT_EQ(raw_text(raw(), offset), std::string(size - 3, 'b')) << offset;
        // A shorter text leaves nothing of the longer one behind.
        set("c");
        // After "c" and its NUL, byte 2 must be zero, which means the old 'b' run was cleared and
        // not just overwritten at its start.
        EXPECT_EQ(raw()[offset + 2], std::byte(0));
    }
    m_memory.set_title(std::string(300, 't'));
    // Unlike artist, the title getter reads back 260 bytes, the whole field.
    EXPECT_EQ(m_memory.title(), std::string(260, 't'));
    // Neighbours are untouched.
    EXPECT_EQ(m_memory.change_toggle(), 1);
    EXPECT_EQ(m_memory.play_state(), 2);

    m_memory.set_total_time(777);
    std::vector<std::byte> data(data_area_size + 10, std::byte('d'));
    m_memory.set_data(data);
    // The length is capped at 500000 whatever size is passed, and the last of those bytes lands at
    // 12 + 499999.
    EXPECT_EQ(m_memory.data_length(), 500000);
    EXPECT_EQ(raw()[12 + 499999], std::byte('d'));
    EXPECT_EQ(m_memory.total_time(), 777);

    m_memory.clear_data();
    EXPECT_EQ(raw()[12], std::byte('0'));
    EXPECT_EQ(m_memory.data_length(), 0);
    EXPECT_TRUE(m_memory.data().empty());
}

TEST_F(SharedSongMemoryTest, ALengthLeftByAnotherWriterNeverReadsPastTheDataArea)
{
    std::byte* writable = m_view->data();
    // Both a negative length and one past the area are written straight into the length slot at
    // offset 8; data() must still stay within the area.
    for (std::int32_t length : { -5, 600000 }) {
        std::memcpy(writable + 8, &length, 4);
        EXPECT_LE(m_memory.data().size(), data_area_size);
    }
    // A text field without its NUL reads up to the field's end.
    std::memset(writable + 565559, 'x', 260);
    EXPECT_EQ(m_memory.artist(), std::string(260, 'x'));
}

TEST(SharedSongMemory, WithoutAMappingSettersDoNothingAndGettersAnswerZero)
{
    SharedSongMemory unmapped;
    // An empty name fails to create, which leaves the object unmapped.
    EXPECT_FALSE(unmapped.create("", shared_song_block_size));
    EXPECT_FALSE(unmapped.is_mapped());
    unmapped.set_artist("x");
    unmapped.set_data(std::string_view("abc"));
    unmapped.clear_data();
    unmapped.set_line_count(4);
    EXPECT_EQ(unmapped.artist(), "");
    EXPECT_EQ(unmapped.line_count(), 0);
    EXPECT_TRUE(unmapped.data().empty());

    // A block smaller than the layout: fields past its end are out of reach, not overflowed.
    SharedSongMemory small;
    // With 64 bytes only lyric_kind at offset 0 fits. The title lies far beyond the end, and
    // data_length stays 0 even though ten bytes would fit after offset 12.
    ASSERT_TRUE(small.create(test_block_name("small"), 64));
    small.set_lyric_kind(2);
    small.set_title("beyond");
    small.set_data(std::string_view("0123456789"));
    EXPECT_EQ(small.lyric_kind(), 2);
    EXPECT_EQ(small.title(), "");
    EXPECT_EQ(small.data_length(), 0);
}

TEST(SharedSongMemory, AnotherProcessReadsWhatWasWritten)
{
    auto const name = test_block_name("fork");
    SharedSongMemory writer;
    ASSERT_TRUE(writer.create(name));
    EXPECT_FALSE(writer.existed_before());
    writer.set_lyric_kind(WordTimedData);
    writer.set_data(std::string_view("word-timed"));
    writer.set_artist("가수");
    writer.set_title("노래");
    writer.set_position(61234);
    writer.set_change_toggle(0);
    writer.set_line_count(42);

    pid_t const child = fork();
    if (child == 0) {
        // A reader of its own: it opens the block by name.
        SharedSongMemory reader;
        bool const ok = reader.create(name) && reader.existed_before() && reader.lyric_kind() == WordTimedData
            && reader.data_length() == 10 && std::memcmp(reader.data().data(), "word-timed", 10) == 0
            && reader.artist() == "가수" && reader.title() == "노래" && reader.position() == 61234
            && reader.change_toggle() == 0 && reader.line_count() == 42;
        // _exit hands the verdict to the parent as the exit code without running the child's copy
        // of the test framework's teardown.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace velmora::publication::test
