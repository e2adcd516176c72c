/*
 * Writes short real audio files with make_song, edits some of them with TagLib, and checks what
 * read_tags and read_lyric_status report for them. Tag results are also applied to a
 * PlayListEntry, laid out as a fixed-size record by make_record, and in the last test turned back
 * into an entry by entry_from. Cases cover each supported container, WAV tags split between an ID3
 * chunk and INFO, every place lyrics are found, Latin-1 frames holding Korean text, and damaged,
 * empty, missing or directory paths.
 */
#include "modules/PlayList/model/song_record.h"
#include "modules/PlayList/model/tag_reader.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/PlayList/audio_material.h"

#include <cstring>
#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>

namespace velmora::playlist::test {
namespace {

using velmora::test::ScratchDirectory;

TEST(TagReaderTest, TagsOfEveryFormatOrTheFileNameWhenThereAreNone)
{
    ScratchDirectory directory;
    struct Case {
        char const* file;
        Metadata metadata;
        char const* title;
        char const* artist;
    };
    // Each case is written three seconds long; untagged WAV and AIFF expect empty tags, but the
    // file must still be readable and report its length.
    Case const cases[] = {
        { "korean.mp3", { { "title", "첫 노래" }, { "artist", "가수" }, { "album", "앨범" } }, "첫 노래", "가수" },
        { "vorbis.ogg", { { "title", "Ogg Title" }, { "artist", "Ogg Artist" } }, "Ogg Title", "Ogg Artist" },
        { "windows.wma", { { "title", "Wma Title" }, { "artist", "Wma Artist" } }, "Wma Title", "Wma Artist" },
        { "lossless.flac", { { "title", "Flac Title" }, { "artist", "Flac Artist" } }, "Flac Title", "Flac Artist" },
        { "voice.opus", { { "title", "Opus Title" }, { "artist", "Opus Artist" } }, "Opus Title", "Opus Artist" },
        { "album.m4a", { { "title", "M4a Title" }, { "artist", "M4a Artist" } }, "M4a Title", "M4a Artist" },
        // WAV keeps its tags in a LIST INFO chunk (as FFmpeg writes them) or an "id3 " chunk.
        { "info.wav", { { "title", "Wav Title" }, { "artist", "Wav Artist" } }, "Wav Title", "Wav Artist" },
        { "untagged.wav", {}, "", "" },
        { "untagged.aiff", {}, "", "" },
    };
    for (auto const& test : cases) {
        auto const path = make_song(directory / test.file, 3, test.metadata);
        SongTags const tags = read_tags(path.string());
        EXPECT_TRUE(tags.readable) << test.file;
        EXPECT_EQ(tags.title, test.title) << test.file;
        EXPECT_EQ(tags.artist, test.artist) << test.file;
        EXPECT_EQ(tags.length_seconds, 3) << test.file;

        PlayListEntry entry;
        entry.location = path.string();
        // apply copies the tags into the entry; make_record then lays it out at play-list index 4,
        // and its title falls back to the file stem when the tag title is empty.
        entry.apply(tags);
        auto const record = make_record(entry, 4);
        std::string const name = path.stem().string();
        EXPECT_EQ(record.display_name, name);
        EXPECT_EQ(std::string(record.title), *test.title ? test.title : name) << "the file name when there is no title";
        EXPECT_EQ(record.length_seconds, 3);
        EXPECT_EQ(record.play_list_index, 4);
        // The record flags that tags were read even when the file had none.
        EXPECT_EQ(record.panel_flags & SongTagsRead, SongTagsRead);
    }
}

TEST(TagReaderTest, WavTagsInAnId3ChunkAndInInfo)
{
    ScratchDirectory directory;
    auto const both = make_song(directory / "both.wav", 2, { { "title", "Info Title" }, { "artist", "Info Artist" } });
    {
        // The scope closes the TagLib file after saving it, before read_tags opens it.
        TagLib::RIFF::WAV::File file(both.c_str());
        // make_song already wrote the INFO title and artist; only an ID3 title is added, so the
        // artist can only come from INFO.
        file.ID3v2Tag()->setTitle("Id3 Title");
        ASSERT_TRUE(file.save());
    }
    SongTags const tags = read_tags(both.string());
    EXPECT_EQ(tags.title, "Id3 Title") << "the ID3 chunk first";
    EXPECT_EQ(tags.artist, "Info Artist") << "what it lacks from INFO";
}

TEST(TagReaderTest, LyricsInTheFileAreFoundInEveryForm)
{
    ScratchDirectory directory;
    auto const plain = make_song(directory / "plain.mp3", 2);
    EXPECT_EQ(read_lyric_status(plain.string()), LyricStatus::None);

    // A Vorbis comment named LYRICS is enough.
    auto const vorbis = make_song(directory / "lyrics.ogg", 2, { { "LYRICS", "[00:01.00]la" } });
    EXPECT_EQ(read_lyric_status(vorbis.string()), LyricStatus::Present);

    auto const unsynchronised = make_song(directory / "uslt.mp3", 2);
    auto const synchronised = make_song(directory / "sylt.mp3", 2);
    {
        TagLib::MPEG::File file(unsynchronised.c_str());
        // addFrame hands the frame to the tag, which owns and deletes it, so the raw new is not
        // freed here.
        auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setText("first line");
        file.ID3v2Tag(true)->addFrame(frame);
        ASSERT_TRUE(file.save());
    }
    {
        TagLib::MPEG::File file(synchronised.c_str());
        // A synchronised frame with one line at 1000 ms is added the same way.
        auto* frame = new TagLib::ID3v2::SynchronizedLyricsFrame(TagLib::String::UTF8);
        TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList lines;
        lines.append(TagLib::ID3v2::SynchronizedLyricsFrame::SynchedText(1000, "first line"));
        frame->setSynchedText(lines);
        file.ID3v2Tag(true)->addFrame(frame);
        ASSERT_TRUE(file.save());
    }
    EXPECT_EQ(read_lyric_status(unsynchronised.string()), LyricStatus::Present);
    EXPECT_EQ(read_lyric_status(synchronised.string()), LyricStatus::Present);

    // The binary lyric trailer: a control record tagged "CTAG" 256 bytes before the end.
    auto const trailer = make_song(directory / "trailer.mp3", 2);
    std::string bytes = velmora::test::read_bytes(trailer);
    // The 4 bytes of "CTAG" plus 252 zero bytes make 256, so the marker starts exactly 256 bytes
    // before the new end of the file.
    bytes += "CTAG" + std::string(252, '\0');
    velmora::test::write_bytes(trailer, bytes);
    EXPECT_EQ(read_lyric_status(trailer.string()), LyricStatus::Present);

    // Lyrics in the places other players keep them in the newer formats.
    for (auto const* name : { "lyrics.flac", "lyrics.opus", "lyrics.m4a" }) {
        // These formats are written with a lower-case "lyrics" key.
        auto const song = make_song(directory / name, 2, { { "lyrics", "[00:01.00]la" } });
        EXPECT_EQ(read_lyric_status(song.string()), LyricStatus::Present) << name;
    }

    // A lyric file beside the song, which the player shows, counts too.
    auto const beside = make_song(directory / "beside.mp3", 2);
    EXPECT_EQ(read_lyric_status(beside.string()), LyricStatus::None);
    // A .lrc file with the song's stem in the same folder changes the answer from None to Present
    // without the song itself changing.
    velmora::test::write_bytes(directory / "beside.lrc", "[00:01.00]la");
    EXPECT_EQ(read_lyric_status(beside.string()), LyricStatus::Present);

    // Opus under a name that says Vorbis is read by what it holds.
    auto const opus = make_song(directory / "named.opus", 2, { { "title", "Held" } });
    // After the rename the extension says Ogg Vorbis while the content is Opus, and the title must
    // still be read.
    std::filesystem::rename(opus, directory / "named.ogg");
    SongTags const renamed = read_tags((directory / "named.ogg").string());
    EXPECT_TRUE(renamed.readable);
    EXPECT_EQ(renamed.title, "Held");

    // A stream or a missing file gives Unknown rather than None, since nothing could be checked.
    EXPECT_EQ(read_lyric_status("http://radio.example/live"), LyricStatus::Unknown);
    EXPECT_EQ(read_lyric_status((directory / "missing.mp3").string()), LyricStatus::Unknown);
}

TEST(TagReaderTest, KoreanTextInLatinFramesIsReadAsCp949)
{
    ScratchDirectory directory;
    auto const path = make_song(directory / "old tagger.mp3", 2);
    {
        TagLib::MPEG::File file(path.c_str());
        auto* tag = file.ID3v2Tag(true);
        // Any existing artist frame is removed, so the Latin-1 frame added below is the only one.
        tag->removeFrames("TPE1");
        // The artist frame holds bytes that are not meant as Latin-1 and must come back as the
        // Korean name, while the title with a genuine Latin-1 é must come back unchanged.
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame("TPE1", TagLib::String::Latin1);
        frame->setText(TagLib::String("\xB0\xA1\xBC\xF6", TagLib::String::Latin1)); // "가수" in CP949
        tag->addFrame(frame);
        auto* title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::Latin1);
        title->setText(TagLib::String("Caf\xE9", TagLib::String::Latin1)); // real Latin-1 stays so
        tag->addFrame(title);
        // The file is saved as ID3v2.3 with other tag types stripped, so only these frames are
        // left for the reader.
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3));
    }
    SongTags const tags = read_tags(path.string());
    EXPECT_EQ(tags.artist, "가수");
    EXPECT_EQ(tags.title, "Café");
}

TEST(TagReaderTest, MissingTinyAndGarbageFilesGiveNoTagsAndNoCrash)
{
    ScratchDirectory directory;
    std::string garbage(1000, '\0');
    // A fixed byte pattern, so every run sees the same garbage.
    for (std::size_t index = 0; index < garbage.size(); ++index)
        garbage[index] = static_cast<char>((index * 7919) & 0xFF);
    velmora::test::write_bytes(directory / "garbage.mp3", garbage);
    // The "OggS" prefix makes the garbage start like an Ogg file, so the reader gets past that
    // first check and has to reject the content itself.
    velmora::test::write_bytes(directory / "fake.ogg", "OggS" + garbage);
    velmora::test::write_bytes(directory / "empty.wma", "");
    // Each bad input must give an empty title and zero length, with no exception.
    for (char const* name : { "garbage.mp3", "fake.ogg", "empty.wma", "missing.mp3" }) {
        SongTags const tags = read_tags((directory / name).string());
        EXPECT_TRUE(tags.title.empty()) << name;
        EXPECT_EQ(tags.length_seconds, 0) << name;
    }
    // A directory with an audio extension is reported unreadable.
    std::filesystem::create_directory(directory / "folder.mp3");
    EXPECT_FALSE(read_tags((directory / "folder.mp3").string()).readable);
}

TEST(SongRecordTest, LongTextsAreCutOnACharacterAndRecordsGoBackToEntries)
{
    PlayListEntry entry;
    // The round trip below expects this location back unchanged.
    entry.location = "/music/" + std::string(100, 'x') + ".mp3";
    // 100 copies of a three-byte UTF-8 character make 300 bytes, more than the record's title can
    // hold.
    for (int index = 0; index < 100; ++index)
        entry.title += "가";
    entry.artist = "가수";
    entry.length_seconds = 61;
    auto const record = make_record(entry, 0);
    std::string const title = record.title;
    // The cut keeps the title within 259 bytes and on a character boundary, so its length stays a
    // multiple of 3.
    EXPECT_LE(title.size(), 259u);
    EXPECT_EQ(title.size() % 3, 0u) << "never half a character";
    EXPECT_EQ(record.kind, binding::SongKindMp3);

    // entry_from gives back the title as cut, not the original 300 bytes.
    auto const back = entry_from(record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->location, entry.location);
    EXPECT_EQ(back->title, title);
    EXPECT_EQ(back->artist, "가수");
    EXPECT_EQ(back->length_seconds, 61);

    // A zero-initialised record, filled as another source would fill it, with the title equal to
    // the display name.
    binding::SongRecord outside {};
    std::snprintf(outside.path, sizeof outside.path, "/m/a.ogg");
    std::snprintf(outside.display_name, sizeof outside.display_name, "a");
    std::snprintf(outside.title, sizeof outside.title, "a");
    auto const from_outside = entry_from(outside);
    ASSERT_TRUE(from_outside);
    EXPECT_EQ(from_outside->title, "") << "a title that only repeats the file name is no tag title";

    binding::SongRecord unterminated;
    // Every byte is 'z', so no text field is terminated; the location is read up to the full path
    // buffer and no further.
    std::memset(&unterminated, 'z', sizeof unterminated);
    auto const filled = entry_from(unterminated);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->location.size(), sizeof unterminated.path);
    // A value-initialised record yields no entry.
    EXPECT_FALSE(entry_from(binding::SongRecord {}));
}

} // namespace
} // namespace velmora::playlist::test
