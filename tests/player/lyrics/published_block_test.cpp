/*
 * Checks the line-timed frame codec byte by byte. It covers the 16-byte frame header, the 64-byte
 * block header with the key and the record count, and the records whose times are mixed with the
 * key. It then tests round trips, random keys, cutting to a capacity and the refusal of damaged
 * frames.
 */
#include "player/lyrics/published_block.h"

#include <gtest/gtest.h>

namespace velmora::lyrics {
namespace {

PublishedKey const key { .k1 = 5, .k2 = 60, .k3 = 70 }; // 5 * 1024 + 240 + 2

TEST(PublishedFrame, HeadersAndRecords)
{
    // The leading spaces are skipped, and "00:02:50" without brackets still reads as 250
    // hundredths. A line with no time gets 0.
    auto frame = build_published_frame("  [00:01:00]Hi\r\n00:02:50bare\r\nuntagged", key);
    // Each record is 6 bytes plus two bytes per character, so "Hi", "bare" and "untagged" add 4, 8
    // and 16.
    ASSERT_EQ(frame.size(), 16u + 64 + (6 + 4) + (6 + 8) + (6 + 16));
    std::size_t block = frame.size() - 16;
    // Bytes 6 and 7 hold the block size plus 6, high byte first.
    std::vector<std::uint8_t> const frame_header { 'U', 'S', 'L', 'T', 0, 0,
        static_cast<std::uint8_t>((block + 6) >> 8), static_cast<std::uint8_t>(block + 6), 0, 0, 0, 0, 0, 0, 41, 0 };
    EXPECT_EQ(std::vector(frame.begin(), frame.begin() + 16), frame_header);
    EXPECT_EQ(std::string(frame.begin() + 16, frame.begin() + 23), "[TAVIO]");
    EXPECT_TRUE(std::all_of(frame.begin() + 23, frame.begin() + 32, [](std::uint8_t b) { return b == 0; }));
    // The key's three bytes land at frame offsets 34 to 36, and the record count of 3 lands at 38.
    std::vector<std::uint8_t> const parameters { 2, 0, 5, 60, 70, 0, 3, 0, 128, 0, 64, 0, 2 };
    EXPECT_EQ(std::vector(frame.begin() + 32, frame.begin() + 45), parameters);
    EXPECT_TRUE(std::all_of(frame.begin() + 45, frame.begin() + 80, [](std::uint8_t b) { return b == 0; }));

    // First record: 8, 0, the mixed time of 100 hundredths, 4 bytes of "Hi".
    std::uint32_t sum = 100 + key.value();
    // With key.value() at 5362, sum is 5462. That splits into the 7-bit groups 0, 42 and 86, each
    // stored with its high bit set as 0x80, 0xAA and 0xD6.
    std::vector<std::uint8_t> const record { 8, 0, static_cast<std::uint8_t>(0x80 | (sum >> 14)),
        static_cast<std::uint8_t>(0x80 | (sum >> 7 & 0x7F)), static_cast<std::uint8_t>(0x80 | (sum & 0x7F)), 4, 'H', 0,
        'i', 0 };
    EXPECT_EQ(std::vector(frame.begin() + 80, frame.begin() + 90), record);

    auto lines = read_published_frame(frame);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0].time, 100u);
    EXPECT_EQ((*lines)[1].time, 250u);
    EXPECT_EQ((*lines)[1].text, u"bare");
    EXPECT_EQ((*lines)[2].time, 0u);
    EXPECT_EQ((*lines)[2].text, u"untagged");
}

TEST(PublishedFrame, TimeMixingRoundTripsForEveryKey)
{
    // Covers the lowest and highest key bytes and times from 0 up to 603,999 hundredths, and every
    // mixed byte must carry its high bit.
    for (int k1 : { 1, 128, 255 })
        for (int k2 : { 56, 200, 255 })
            for (int k3 : { 56, 57, 58, 59, 255 }) {
                PublishedKey each { static_cast<std::uint8_t>(k1), static_cast<std::uint8_t>(k2),
                    static_cast<std::uint8_t>(k3) };
                for (std::uint32_t time : { 0u, 1u, 100u, 603'999u }) {
                    std::uint32_t mixed = mix_published_time(time, each);
                    std::uint8_t const bytes[3] { static_cast<std::uint8_t>(mixed >> 16),
                        static_cast<std::uint8_t>(mixed >> 8), static_cast<std::uint8_t>(mixed) };
                    for (auto byte : bytes)
                        EXPECT_TRUE(byte & 0x80);
                    EXPECT_EQ(unmix_published_time(bytes, each), time);
                }
            }
}

TEST(PublishedFrame, RandomKeysStayInTheirRanges)
{
    for (int i = 0; i < 200; ++i) {
        auto each = random_published_key();
        EXPECT_GE(each.k1, 1);
        EXPECT_GE(each.k2, 56);
        EXPECT_GE(each.k3, 56);
    }
}

TEST(PublishedFrame, LongTextsAndSmallCapacity)
{
    std::string long_line = "[00:01:00]" + std::string(300, 'a');
    auto lines = read_published_frame(build_published_frame(long_line, key));
    ASSERT_TRUE(lines);
    EXPECT_EQ((*lines)[0].text.size(), 127u);

    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "[00:01:00]0123456789\r\n";
    auto frame = build_published_frame(text, key, 1000);
    EXPECT_LE(frame.size(), 1000u);
    auto fitted = read_published_frame(frame);
    ASSERT_TRUE(fitted);
    // Ten-character records take 26 bytes each after the 80 bytes of headers, so the remaining 920
    // bytes fit 35 of them.
    EXPECT_EQ(fitted->size(), (1000u - 80) / 26);
    EXPECT_TRUE(read_published_frame(build_published_frame("", key))->empty());
}

TEST(PublishedFrame, DamagedFramesAreRefused)
{
    auto frame = build_published_frame("[00:01:00]Hi", key);
    // 85 bytes stop five bytes into the only record.
    EXPECT_FALSE(read_published_frame(std::span(frame).first(85)));
    frame[38] = 9; // announces nine records
    EXPECT_FALSE(read_published_frame(frame));
    EXPECT_FALSE(read_published_frame({}));
}

} // namespace
} // namespace velmora::lyrics
