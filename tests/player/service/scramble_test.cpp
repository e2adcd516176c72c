/*
 * Checks the three scramble kinds. Each scrambled text starts with its kind's marker, hides the
 * plain text and descrambles back to it, even with a line break inserted into the payload. One
 * kind's output is pinned to a fixed string. Descrambling yields nothing for text it did not make,
 * whether it carries another marker, a damaged or malformed payload, extra bytes, or is empty.
 */
#include "player/service/scramble.h"

#include <gtest/gtest.h>

namespace velmora::service {
namespace {

TEST(Scramble, RoundTripsEveryKind)
{
    // Carries a CRLF header line, bracketed times and non-ASCII bytes, so the round trip must keep
    // every byte, not just printable ASCII.
    std::string const text = "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]\xEA\xB0\x80\r\n";
    for (auto kind : { ScrambleKind::WordTimed, ScrambleKind::LineTimed, ScrambleKind::Legacy }) {
        std::string const scrambled = scramble(kind, text);
        EXPECT_TRUE(scrambled.starts_with(scramble_marker(kind)));
        // The plain text must appear nowhere in the scrambled form, not even after the marker.
        EXPECT_EQ(scrambled.find(text), std::string::npos);
        EXPECT_EQ(descramble(kind, scrambled), text);
        // Line breaks inside the payload, as a relay may add them, do not matter.
        std::string broken = scrambled;
        // The break goes 8 characters past the marker's end, so it falls inside the payload and
        // descramble has to skip it there.
        broken.insert(scramble_marker(kind).size() + 8, "\r\n");
        EXPECT_EQ(descramble(kind, broken), text);
    }
}

TEST(Scramble, PinnedForm)
{
    // The documented algorithm, pinned: services built from the documentation must match.
    EXPECT_EQ(scramble(ScrambleKind::LineTimed, "abc"), "[UniversalTQSWorld]jn3/ypJQYQ==");
}

TEST(Scramble, RefusesWhatIsNotItsOwn)
{
    std::string const word_timed = scramble(ScrambleKind::WordTimed, "lyric");
    std::string tampered = word_timed;
    // Sets the third character from the end to 'A', or to 'B' if it already was 'A', so the
    // payload always differs while staying base64 characters.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    // The bare payload, reused below behind another kind's marker and behind no marker at all.
    std::string const payload = word_timed.substr(scramble_marker(ScrambleKind::WordTimed).size());
    struct Case {
        char const* what;
        std::string text;
    };
    Case const cases[] = {
        { "another kind's marker", std::string(scramble_marker(ScrambleKind::LineTimed)) + payload },
        { "no marker", payload },
        { "tampered payload", tampered },
        { "not base64", std::string(scramble_marker(ScrambleKind::WordTimed)) + "!!!!" },
        { "too short", std::string(scramble_marker(ScrambleKind::WordTimed)) + "QQ==" },
        { "bytes after the padding", word_timed + "=A" },
        { "plain text", "[TQS_Premium_Service]TQS_SYNC 1.0.0.0" },
        { "empty", "" },
    };
    for (auto const& c : cases)
        EXPECT_FALSE(descramble(ScrambleKind::WordTimed, c.text)) << c.what;
    // An empty lyric scrambles, but yields nothing.
    EXPECT_FALSE(descramble(ScrambleKind::LineTimed, scramble(ScrambleKind::LineTimed, "")));
}

} // namespace
} // namespace velmora::service
