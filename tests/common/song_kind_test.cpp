/*
 * Checks the helpers that classify a song location: extension_of, format_of, names_stream and
 * scheme_at_start. One table drives all four functions with the same location, so each row states
 * how a single address is read in every respect. A second test switches the active code page to
 * show that scanning walks whole characters, then restores the code page it found.
 */
#include "common/codepage.h"
#include "common/song_kind.h"

#include <gtest/gtest.h>

namespace velmora::common {
namespace {

TEST(SongKind, ExtensionsAndAddressesReadOneWay)
{
    // One row per location: the extension text as found, the format it maps to, whether a stream
    // scheme appears anywhere, and which protocol, if any, starts the text.
    struct Case {
        std::string_view location;
        std::string_view extension;
        SongFormat format;
        bool names_stream;
        StreamProtocol at_start;
    };
    using enum SongFormat;
    using Protocol = StreamProtocol;
    // The rows show the rules: the extension starts at the last dot after the last '/' or '\' and
    // keeps its case and any query text; a leading dot is no extension; format matching ignores
    // case, so ".mp3?id=1" is Unknown while a bare ".mp3" on a stream is Mp3; a scheme needs "://"
    // and is found anywhere in the text, though only one at the very start is reported as a
    // protocol.
    Case const cases[] = {
        { "/m/Song.MP3", ".MP3", Mp3, false, Protocol::None },
        { "/m/a.b.mp2", ".mp2", Mp2, false, Protocol::None },
        { "/m/layer.Mp1", ".Mp1", Mp1, false, Protocol::None },
        { "/m/x.ogg", ".ogg", Ogg, false, Protocol::None },
        { "/m/x.wav", ".wav", Wav, false, Protocol::None },
        { "/m/x.aif", ".aif", Aiff, false, Protocol::None },
        { "/m/x.aiff", ".aiff", Aiff, false, Protocol::None },
        { "/m/X.AIFF", ".AIFF", Aiff, false, Protocol::None },
        { "/m/x.aifc", ".aifc", Unknown, false, Protocol::None },
        { "/m/x.wma", ".wma", Wma, false, Protocol::None },
        { "/cd/Track01.cda", ".cda", CdTrack, false, Protocol::None },
        { "C:\\CD\\Track02.CDA", ".CDA", CdTrack, false, Protocol::None },
        { "cdda", "", Unknown, false, Protocol::None },
        { "cdda://2", "", Unknown, false, Protocol::None },
        { "/m/song.flac", ".flac", Flac, false, Protocol::None },
        { "/m/Song.FLAC", ".FLAC", Flac, false, Protocol::None },
        { "/m/voice.opus", ".opus", Opus, false, Protocol::None },
        { "/m/x.oga", ".oga", Ogg, false, Protocol::None },
        { "/m/album.m4a", ".m4a", Mp4, false, Protocol::None },
        { "/m/book.M4B", ".M4B", Mp4, false, Protocol::None },
        { "/m/clip.mp4", ".mp4", Mp4, false, Protocol::None },
        { "/m/raw.aac", ".aac", Aac, false, Protocol::None },
        { "/m/song.ape", ".ape", Unknown, false, Protocol::None },
        { "/m/noextension", "", Unknown, false, Protocol::None },
        { "/m/.hidden", "", Unknown, false, Protocol::None },
        { "/m/my.mp3/song", "", Unknown, false, Protocol::None },
        { "C:\\my.wav\\song", "", Unknown, false, Protocol::None },
        { "", "", Unknown, false, Protocol::None },
        { "http://radio.example:8000/live.mp3?id=1", ".mp3?id=1", Unknown, true, Protocol::Http },
        { "http://radio.example/live.mp3", ".mp3", Mp3, true, Protocol::Http },
        { "HTTPS://secure.example/live", "", Unknown, true, Protocol::Http },
        { "mms://wm.example/", "", Unknown, true, Protocol::WindowsMedia },
        { "MMST://wm.example/a", "", Unknown, true, Protocol::WindowsMedia },
        { "rtsp://wm.example/a", "", Unknown, true, Protocol::WindowsMedia },
        { "/m/with http://inside.mp3", ".mp3", Mp3, true, Protocol::None },
        { "http:/one-slash.mp3", ".mp3", Mp3, false, Protocol::None },
        { "http", "", Unknown, false, Protocol::None },
    };
    // Each row runs all four checks, and SCOPED_TRACE names the location in any failure message.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(extension_of(c.location), c.extension);
        EXPECT_EQ(format_of(c.location), c.format);
        EXPECT_EQ(names_stream(c.location), c.names_stream);
        auto const* scheme = scheme_at_start(c.location);
        // A null scheme pointer means no protocol starts the text, so it is compared as
        // Protocol::None.
        EXPECT_EQ(scheme ? scheme->protocol : Protocol::None, c.at_start);
    }
}

// In CP949 an ASCII letter may be the trail byte of a double-byte character: "\x81h" is one
// character, so "\x81http://" holds no stream scheme, and a separator never hides in one.
TEST(SongKind, DoubleByteCharactersHideNoSchemeAndNoSeparator)
{
    // The code page is process-wide, so the one found here is restored at the end; EXPECT failures
    // do not return early, so the restore always runs.
    CodePage const saved = active_code_page();
    set_active_code_page(CodePage::Cp949);
    EXPECT_FALSE(names_stream("\x81http://radio"));
    // Here the double-byte pair is complete and a space follows it, so the scheme after it is
    // found.
    EXPECT_TRUE(names_stream("\xB0\xA1 http://radio"));
    EXPECT_EQ(extension_of("\xB0\xA1.mp3"), ".mp3");
    // The pair before ".AIFF" is one character, so the dot after it still starts the extension.
    EXPECT_EQ(format_of("/m/\x81\x41.AIFF"), SongFormat::Aiff);
    set_active_code_page(CodePage::Utf8);
    EXPECT_TRUE(names_stream("\x81http://radio")) << "a stray byte is a character of its own in UTF-8";
    set_active_code_page(saved);
}

} // namespace
} // namespace velmora::common
