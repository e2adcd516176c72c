// What an upload must be before it reaches a store, and whose address it counts against.

#include "tools/lyricsd/text_checks.h"
#include "tools/lyricsd/upload.h"

#include <gtest/gtest.h>

namespace velmora::lyricsd {
namespace {

TEST(Upload, AWellFormedUploadBecomesASongOfItsForm)
{
    struct Case {
        char const* name;
        std::string body;
        Form form;
        std::string lyric;
    };
    // The line-timed cases show the stored form: LF becomes CRLF, a leading byte order mark is
    // dropped, "00:01.00" tags become "00:01:00", and a trailing line break is dropped. Word tags
    // inside an LRC line make it word-timed, whose stored text is not checked here.
    Case const cases[] = {
        { "word-timed text", "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Hi\r\n", Form::WordTimed,
            "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Hi\r\n" },
        { "line-timed text with LF breaks", "[00:01:00]One\n[00:02:00]Two", Form::LineTimed,
            "[00:01:00]One\r\n[00:02:00]Two" },
        { "LRC behind a byte order mark", "\xEF\xBB\xBF[00:01.00]One\n", Form::LineTimed, "[00:01:00]One" },
        { "enhanced LRC", "[00:01.00]<00:01.00>One <00:01.50>two\n", Form::WordTimed, "" },
    };
    for (auto const& c : cases) {
        // The content type is accepted regardless of letter case and with a quoted charset. The
        // signature is stored in upper case, as the check below shows.
        UploadRequest const request { "Alpha Band", "First Song", "239", "0123456789abcdef0123456789ABCDEF",
            "Text/Plain; Charset=\"UTF-8\"", c.body };
        auto const song = read_upload(request);
        if (!song) {
            ADD_FAILURE() << c.name << ": " << song.error().text;
            continue;
        }
        EXPECT_EQ(song->form, c.form) << c.name;
        if (!c.lyric.empty()) {
            EXPECT_EQ(song->lyric, c.lyric) << c.name;
        }
        EXPECT_EQ(song->artist, "Alpha Band");
        EXPECT_EQ(song->length_seconds, 239);
        EXPECT_EQ(song->signature, "0123456789ABCDEF0123456789ABCDEF");
    }
    // Without a signature, and as plain text without a charset.
    auto const unsigned_song = read_upload({ "A", "T", "1", std::nullopt, "text/plain", "[00:01:00]x" });
    ASSERT_TRUE(unsigned_song);
    EXPECT_EQ(unsigned_song->signature, std::nullopt);
}

TEST(Upload, TheReplyRefusingAnUploadSaysWhy)
{
    struct Case {
        UploadRequest request;
        int status;
        char const* reason;
    };
    std::string const lyric = "[00:01:00]x";
    // Each case breaks one field, and the reply must carry its status and a phrase naming the
    // cause. An empty content type, a charset other than UTF-8, or any other parameter gives 415.
    // A title of 260 bytes is one past the 259 allowed. A signature with "G" is not hexadecimal.
    Case const cases[] = {
        { { "A", "T", "1", {}, "", lyric }, 415, "text/plain" },
        { { "A", "T", "1", {}, "text/plain; charset=latin1", lyric }, 415, "text/plain" },
        { { "A", "T", "1", {}, "text/plain; format=flowed", lyric }, 415, "text/plain" },
        { { std::nullopt, "T", "1", {}, "text/plain", lyric }, 400, "no artist" },
        { { "A", "\t", "1", {}, "text/plain", lyric }, 400, "title is not one line" },
        { { "A", "  ", "1", {}, "text/plain", lyric }, 400, "title is empty" },
        { { "A", std::string(260, 'x'), "1", {}, "text/plain", lyric }, 400, "longer than 259 bytes" },
        { { "A", "T", "86401", {}, "text/plain", lyric }, 400, "length" },
        { { "A", "T", "-5", {}, "text/plain", lyric }, 400, "length" },
        { { "A", "T", std::nullopt, {}, "text/plain", lyric }, 400, "length" },
        { { "A", "T", "1", "0123456789ABCDEF0123456789ABCDEG", "text/plain", lyric }, 400, "signature" },
        { { "A", "T", "1", {}, "text/plain", "" }, 400, "no lyric" },
        { { "A", "T", "1", {}, "text/plain", "\xEF\xBB\xBF" }, 400, "no lyric" },
        { { "A", "T", "1", {}, "text/plain", "[00:01:00]\x1B[2J" }, 400, "not UTF-8 text" },
        { { "A", "T", "1", {}, "text/plain", "\xFF\xFE[\0" }, 400, "not UTF-8 text" },
        { { "A", "T", "1", {}, "text/plain", "words only" }, 400, "no lyric text" },
    };
    for (auto const& c : cases) {
        auto const song = read_upload(c.request);
        if (song) {
            ADD_FAILURE() << c.reason << ": taken";
            continue;
        }
        EXPECT_EQ(song.error().status, c.status) << c.reason;
        EXPECT_NE(song.error().text.find(c.reason), std::string::npos) << song.error().text;
        // Every refusal text begins with "refused: ", whatever its cause.
        EXPECT_TRUE(song.error().text.starts_with("refused: ")) << song.error().text;
    }
}

TEST(Upload, TheUploaderIsThePeerUnlessATrustedProxyNamesIt)
{
    // Only these two peers may name the uploader through X-Forwarded-For.
    std::vector<std::string> const proxies { "10.0.0.5", "::1" };
    struct Case {
        char const* peer;
        char const* forwarded_for;
        char const* uploader;
    };
    // From a trusted proxy, the last address in the header is taken. A last entry that is no
    // address, such as SQL text or the empty entry after a trailing comma, falls back to the peer
    // itself.
    Case const cases[] = {
        { "192.0.2.9", "", "192.0.2.9" },
        { "192.0.2.9", "203.0.113.4", "192.0.2.9" }, // not a proxy of ours: its header is its own word
        { "10.0.0.5", "", "10.0.0.5" },
        { "10.0.0.5", "203.0.113.4", "203.0.113.4" },
        { "10.0.0.5", "198.51.100.1, 203.0.113.4", "203.0.113.4" }, // the address the proxy saw comes last
        { "::1", "2001:db8::7", "2001:db8::7" },
        { "10.0.0.5", "'; DROP TABLE contributions; --", "10.0.0.5" },
        { "10.0.0.5", "203.0.113.4, ", "10.0.0.5" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(uploader_address(c.peer, c.forwarded_for, proxies), c.uploader) << c.peer << " " << c.forwarded_for;
}

TEST(TextChecks, OnlyUtf8WithoutNulIsStored)
{
    struct Case {
        std::string text;
        bool storable;
        bool plain;
    };
    // Storable text is valid UTF-8 without NUL. Plain text is also free of control characters such
    // as ESC and DEL, while CR, LF and tab are allowed. Overlong forms, surrogates, code points
    // past U+10FFFF, cut-short sequences, lone continuation bytes and CP949 bytes are neither.
    Case const cases[] = {
        { "", true, true }, { "plain ASCII\r\n\ttab", true, true }, { "\xED\x95\x9C\xEA\xB8\x80", true, true },
        { "\xF0\x9F\x8E\xB5", true, true }, { std::string("a\0b", 3), false, false }, { "\x1B[2J", true, false },
        { "\x7F", true, false }, { "\xC0\xAF", false, false }, // an overlong "/"
        { "\xED\xA0\x80", false, false }, // a surrogate
        { "\xF4\x90\x80\x80", false, false }, // past U+10FFFF
        { "\xE2\x82", false, false }, // cut short
        { "\xA9", false, false }, // a lone continuation byte
        { "\xB1\xDB", false, false }, // CP949
    };
    for (auto const& c : cases) {
        EXPECT_EQ(is_storable_text(c.text), c.storable) << testing::PrintToString(c.text);
        EXPECT_EQ(is_plain_text(c.text), c.plain) << testing::PrintToString(c.text);
    }
}

} // namespace
} // namespace velmora::lyricsd
