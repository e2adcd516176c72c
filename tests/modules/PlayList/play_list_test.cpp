/*
 * Checks the play-list model through its public functions: how a location string maps to a song
 * kind, shown name, type label and stream flag; which files the player accepts; how list edits
 * carry the current, playing and selected marks along with their entries; and how the column table
 * and cell text are derived. Lists are built by one append of location-only entries. Results are
 * compared as the ordered list of locations, so each check reads as a before and after of the
 * visible order.
 */
#include "common/song_kind.h"
#include "modules/PlayList/model/columns.h"
#include "modules/PlayList/model/play_list.h"
#include "modules/PlayList/model/song_location.h"
#include "player/binding/song_kind.h"
#include "tests/common/scratch_directory.h"

#include <gtest/gtest.h>

namespace velmora::playlist::test {
namespace {

// Copies each entry's location in list order, so a failing comparison shows a reorder as well as a
// wrong count.
std::vector<std::string> locations(PlayList const& list)
{
    std::vector<std::string> result;
    for (auto const& entry : list.entries())
        result.push_back(entry.location);
    return result;
}

// Builds the list with a single append of entries that carry only a location, so ids, tags and
// marks start in their defaults in every test.
PlayList list_of(std::initializer_list<char const*> names)
{
    PlayList list;
    std::vector<NewEntry> entries;
    for (char const* name : names)
        entries.push_back({ name });
    list.append(entries);
    return list;
}

TEST(SongLocationTest, KindsNamesAndStreams)
{
    struct Case {
        char const* location;
        binding::SongKind kind;
        char const* name;
        char const* label;
        bool stream;
    };
    Case const cases[] = {
        { "/m/Song.MP3", binding::SongKindMp3, "Song", "MP3", false },
        { "/m/a.b.mp2", binding::SongKindMp3, "a.b", "MP2", false },
        { "/m/x.ogg", binding::SongKindOgg, "x", "OGG", false },
        { "/m/x.aif", binding::SongKindWav, "x", "AIFF", false },
        { "/m/x.AIFF", binding::SongKindWav, "x", "AIFF", false },
        { "/m/x.wma", binding::SongKindWma, "x", "WMA", false },
        { "/cd/Track01.cda", binding::SongKindCda, "Track01", "CDA", false },
        { "/m/x.FLAC", binding::SongKindFlac, "x", "FLAC", false },
        { "/m/x.opus", binding::SongKindOpus, "x", "OPUS", false },
        { "/m/x.m4a", binding::SongKindM4a, "x", "M4A", false },
        { "/m/x.aac", binding::SongKindM4a, "x", "AAC", false },
        { "/m/noextension", binding::SongKindMp3, "noextension", "", false },
        { "/m/.hidden", binding::SongKindMp3, ".hidden", "", false },
        { "http://radio.example:8000/live.mp3?id=1", binding::SongKindStream, "live.mp3", "STREAM", true },
        { "mms://wm.example/", binding::SongKindStream, "wm.example", "STREAM", true },
        { "/m/with http://inside.mp3", binding::SongKindStream, "inside.mp3", "STREAM", true },
    };
    // The location is streamed after each expectation, so a failure can be traced to its row among
    // the sixteen.
    for (auto const& test : cases) {
        EXPECT_EQ(binding::song_kind_of(test.location), test.kind) << test.location;
        EXPECT_EQ(display_name_of(test.location), test.name) << test.location;
        EXPECT_EQ(type_label_of(test.location), test.label) << test.location;
        EXPECT_EQ(common::names_stream(test.location), test.stream) << test.location;
    }
    // https counts as an address as well; a bare scheme with nothing after it, or a file path that
    // merely contains "http", does not.
    EXPECT_TRUE(is_address("https://secure.example/live"));
    EXPECT_TRUE(common::names_stream("https://secure.example/live"));
    EXPECT_FALSE(is_address("http://"));
    EXPECT_FALSE(is_address("/m/http.mp3"));
    // The audio-extension check ignores case, as "WAV" and "Opus" show, and a play-list extension
    // such as .m3u is rejected.
    EXPECT_TRUE(has_audio_extension("a.WAV"));
    EXPECT_TRUE(has_audio_extension("a.flac"));
    EXPECT_TRUE(has_audio_extension("a.Opus"));
    EXPECT_TRUE(has_audio_extension("a.m4a"));
    EXPECT_FALSE(has_audio_extension("a.m3u"));
}

TEST(SongLocationTest, ThePlayerRefusesMissingTinyAndUnreadableFiles)
{
    velmora::test::ScratchDirectory directory;
    // The player refuses 1024 bytes and accepts 1025, so an MP3 must be larger than 1024 bytes to
    // count as playable.
    velmora::test::write_bytes(directory / "tiny.mp3", std::string(1024, 'x'));
    velmora::test::write_bytes(directory / "enough.mp3", std::string(1025, 'x'));
    // A 44-byte CD track is accepted, so the size floor does not apply to .cda entries.
    velmora::test::write_bytes(directory / "Track01.cda", std::string(44, 'x'));
    velmora::test::write_bytes(directory / "locked.mp3", std::string(2000, 'x'));
    std::filesystem::permissions(directory / "locked.mp3", std::filesystem::perms::none);
    EXPECT_FALSE(is_playable((directory / "tiny.mp3").string()));
    EXPECT_TRUE(is_playable((directory / "enough.mp3").string()));
    EXPECT_TRUE(is_playable((directory / "Track01.cda").string()));
    EXPECT_FALSE(is_playable((directory / "missing.mp3").string()));
    // The scratch directory exists but is not a file, and it is refused.
    EXPECT_FALSE(is_playable(directory.path().string()));
    // Permission bits do not stop the root user from reading, so the locked-file check runs only
    // for other users.
    if (geteuid() != 0) {
        EXPECT_FALSE(is_playable((directory / "locked.mp3").string()));
    }
    // A stream address is accepted without any file on disk.
    EXPECT_TRUE(is_playable("http://radio.example/live"));
}

TEST(PlayListTest, EditsKeepTheMarksOnTheirEntries)
{
    PlayList list = list_of({ "a", "b", "c", "d", "e" });
    list.set_current(2);
    list.set_playing(2);
    auto const current_id = list.current_id();

    // Moving the selected d and e up one gives "a b d e c". The current and playing marks were on
    // c at index 2 and follow it to index 4, which is checked by its id as well.
    list.select_range(3, 4);
    EXPECT_TRUE(list.move_selected_by(-1));
    EXPECT_EQ(locations(list), (std::vector<std::string> { "a", "b", "d", "e", "c" }));
    EXPECT_EQ(list.current(), 4u);
    EXPECT_EQ(list[*list.current()].id, current_id);
    EXPECT_EQ(list.playing(), 4u);

    list.select_only(0);
    list.toggle_selected(4);
    // With a and c selected in "a b d e c", target 3 is the place before e, the entry at index 3.
    // The unselected b and d come first, then a and c, then e, and the selection follows the moved
    // entries to 2 and 3.
    EXPECT_TRUE(list.move_selected_to(3));
    EXPECT_EQ(locations(list), (std::vector<std::string> { "b", "d", "a", "c", "e" }));
    EXPECT_EQ(list.selected(), (std::vector<std::size_t> { 2, 3 }));

    NewEntry const inserted[] = { { "x" }, { "y" } };
    // insert returns the number it added; the two new entries before c shift the current mark from
    // 3 to 5.
    EXPECT_EQ(list.insert(inserted, 1), 2u);
    EXPECT_EQ(locations(list), (std::vector<std::string> { "b", "x", "y", "d", "a", "c", "e" }));
    EXPECT_EQ(list.current(), 5u);
}

TEST(PlayListTest, RemovingTheCurrentEntryRemembersWhereToGoOn)
{
    PlayList list = list_of({ "a", "b", "c", "d" });
    list.set_current(2);
    list.set_playing(2);
    list.select_only(0);
    list.toggle_selected(2);
    // c held both marks, so removing a and c clears current and playing instead of moving them
    // onto another entry.
    EXPECT_EQ(list.remove_selected(), 2u);
    EXPECT_EQ(list.current(), std::nullopt);
    EXPECT_EQ(list.playing(), std::nullopt);
    // The resume place is the entry that followed the removed current one: d, now at index 1 in "b
    // d".
    EXPECT_EQ(list.resume_index(), 1u);
    EXPECT_EQ(list[list.resume_index()].location, "d");

    NewEntry const front[] = { { "z" } };
    list.insert(front, 0);
    EXPECT_EQ(list[list.resume_index()].location, "d") << "insertions before it move the place along";

    list.select_all();
    // Removing everything leaves an empty list, and another remove with nothing selected reports
    // 0.
    list.remove_selected();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.remove_selected(), 0u);
}

TEST(PlayListTest, TheListStopsGrowingAtItsLimitAndTakesTagsInBatches)
{
    PlayList list;
    // The ten entries past max_entries are dropped, and append returns what it actually added;
    // once the list is full, another append adds 0.
    std::vector<NewEntry> many(PlayList::max_entries + 10, NewEntry { "same.mp3" });
    EXPECT_EQ(list.append(many), PlayList::max_entries);
    NewEntry const more[] = { { "more.mp3" } };
    EXPECT_EQ(list.append(more), 0u);

    auto const revision = list.revision();
    // Tag results are matched by location. Every entry shares "same.mp3", so one result updates
    // all max_entries of them down to the last index, while "absent.mp3" matches nothing and adds
    // nothing to the count.
    PlayList::TagResult const results[]
        = { { "same.mp3", SongTags { .title = "T", .artist = "A", .length_seconds = 9 } },
              { "absent.mp3", SongTags { .title = "X" } } };
    // apply_tags returns how many entries it changed and raises the revision; tagged entries show
    // the tag title and are marked as read.
    EXPECT_EQ(list.apply_tags(results), PlayList::max_entries);
    EXPECT_GT(list.revision(), revision);
    EXPECT_EQ(list[PlayList::max_entries - 1].title, "T");
    EXPECT_EQ(list[0].shown_title(), "T");
    EXPECT_TRUE(list[0].tags_read);
}

TEST(ColumnsTest, TheColumnTableDecidesWhichColumnsShowInWhatOrderAndHowWide)
{
    std::vector<int> identifiers;
    // The default table shows eight columns, in this identifier order.
    for (auto const& column : shown_columns(settings::ColumnTable::defaults()))
        identifiers.push_back(column.identifier);
    EXPECT_EQ(identifiers, (std::vector<int> { 6251, 6252, 6253, 6254, 6255, 6256, 6257, 6258 }));

    settings::ColumnTable table;
    // Only rows that are enabled and visible survive, ordered by their order field: Length (0),
    // the first Title (1), Artist (2). Number is hidden, Album is disabled, and the rows with
    // identifier 7000 and the second Title are dropped, so the first of two duplicate identifiers
    // wins.
    table.columns = {
        { .enabled = 1, .order = 2, .visible = 1, .width = 60, .identifier = ColumnArtist },
        { .enabled = 1, .order = 0, .visible = 0, .width = 60, .identifier = ColumnNumber },
        { .enabled = 0, .order = 1, .visible = 1, .width = 60, .identifier = ColumnAlbum },
        { .enabled = 1, .order = 1, .visible = 1, .width = 99999, .identifier = ColumnTitle },
        { .enabled = 1, .order = 3, .visible = 1, .width = 5, .identifier = 7000 },
        { .enabled = 1, .order = 0, .visible = 1, .width = -4, .identifier = ColumnLength },
        { .enabled = 1, .order = 4, .visible = 1, .width = 50, .identifier = ColumnTitle },
    };
    auto const shown = shown_columns(table);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].identifier, ColumnLength);
    // Widths are clamped: -4 rises to min_column_width and 99999 falls to max_column_width.
    // table_index keeps the row's position in the table, which is 5 for Length.
    EXPECT_EQ(shown[0].width, min_column_width);
    EXPECT_EQ(shown[0].table_index, 5u);
    EXPECT_EQ(shown[1].identifier, ColumnTitle);
    EXPECT_EQ(shown[1].width, max_column_width);
    EXPECT_EQ(shown[2].identifier, ColumnArtist);

    settings::ColumnTable hidden;
    hidden.columns = { { .enabled = 1, .order = 0, .visible = 0, .width = 40, .identifier = ColumnNumber } };
    EXPECT_EQ(shown_columns(hidden).size(), 8u) << "a table that shows nothing shows the defaults";

    PlayListEntry stream;
    stream.location = "http://radio.example/live";
    stream.stream_title = "Now Playing";
    PlayListEntry file;
    file.location = "/m/Song Name.ogg";
    file.title = "Tag Title";
    file.length_seconds = 3725;
    file.lyrics = LyricStatus::Present;
    // A stream's title cell shows its stream title, and its type cell shows the STREAM label.
    EXPECT_EQ(cell_text(stream, 0, ColumnTitle, TitleMode::Tags), "Now Playing");
    EXPECT_EQ(cell_text(stream, 0, ColumnType, TitleMode::Tags), "STREAM");
    // The number column shows the zero-based index plus one, so 41 prints as "42".
    EXPECT_EQ(cell_text(file, 41, ColumnNumber, TitleMode::Tags), "42");
    EXPECT_EQ(cell_text(file, 0, ColumnTitle, TitleMode::Tags), "Tag Title");
    // In file-name mode the title cell ignores the tag title and shows the name taken from the
    // location.
    EXPECT_EQ(cell_text(file, 0, ColumnTitle, TitleMode::FileNames), "Song Name");
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds, printed as "1:02:05". Under an hour, 65
    // gives "1:05" with no hour part, and 0 gives an empty cell.
    EXPECT_EQ(cell_text(file, 0, ColumnLength, TitleMode::Tags), "1:02:05");
    EXPECT_EQ(cell_text(file, 0, ColumnLyrics, TitleMode::Tags), "Lyrics");
    EXPECT_EQ(length_text(65), "1:05");
    EXPECT_EQ(length_text(0), "");
}

} // namespace
} // namespace velmora::playlist::test
