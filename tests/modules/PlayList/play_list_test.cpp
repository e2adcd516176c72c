#include "modules/PlayList/model/play_list.h"
#include "modules/PlayList/model/song_location.h"
#include "tests/common/scratch_directory.h"

#include <gtest/gtest.h>

namespace velmora::playlist::test {
namespace {

std::vector<std::string> locations(PlayList const& list)
{
    std::vector<std::string> result;
    for (auto const& entry : list.entries())
        result.push_back(entry.location);
    return result;
}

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
        { "/m/noextension", binding::SongKindMp3, "noextension", "", false },
        { "/m/.hidden", binding::SongKindMp3, ".hidden", "", false },
        { "http://radio.example:8000/live.mp3?id=1", binding::SongKindStream, "live.mp3", "STREAM", true },
        { "mms://wm.example/", binding::SongKindStream, "wm.example", "STREAM", true },
        { "/m/with http://inside.mp3", binding::SongKindStream, "inside.mp3", "STREAM", true },
    };
    for (auto const& test : cases) {
        EXPECT_EQ(kind_of(test.location), test.kind) << test.location;
        EXPECT_EQ(display_name_of(test.location), test.name) << test.location;
        EXPECT_EQ(type_label_of(test.location), test.label) << test.location;
        EXPECT_EQ(is_stream_address(test.location), test.stream) << test.location;
    }
    EXPECT_TRUE(is_address("https://secure.example/live"));
    EXPECT_FALSE(is_stream_address("https://secure.example/live"));
    EXPECT_FALSE(is_address("http://"));
    EXPECT_FALSE(is_address("/m/http.mp3"));
    EXPECT_TRUE(has_audio_extension("a.WAV"));
    EXPECT_FALSE(has_audio_extension("a.m3u"));
}

TEST(SongLocationTest, ThePlayerRefusesMissingTinyAndUnreadableFiles)
{
    velmora::test::ScratchDirectory directory;
    velmora::test::write_bytes(directory / "tiny.mp3", std::string(1024, 'x'));
    velmora::test::write_bytes(directory / "enough.mp3", std::string(1025, 'x'));
    velmora::test::write_bytes(directory / "Track01.cda", std::string(44, 'x'));
    velmora::test::write_bytes(directory / "locked.mp3", std::string(2000, 'x'));
    std::filesystem::permissions(directory / "locked.mp3", std::filesystem::perms::none);
    EXPECT_FALSE(is_playable((directory / "tiny.mp3").string()));
    EXPECT_TRUE(is_playable((directory / "enough.mp3").string()));
    EXPECT_TRUE(is_playable((directory / "Track01.cda").string()));
    EXPECT_FALSE(is_playable((directory / "missing.mp3").string()));
    EXPECT_FALSE(is_playable(directory.path().string()));
    if (geteuid() != 0) {
        EXPECT_FALSE(is_playable((directory / "locked.mp3").string()));
    }
    EXPECT_TRUE(is_playable("http://radio.example/live"));
}

TEST(PlayListTest, EditsKeepTheMarksOnTheirEntries)
{
    PlayList list = list_of({ "a", "b", "c", "d", "e" });
    list.set_current(2);
    list.set_playing(2);
    auto const current_id = list.current_id();

    list.select_range(3, 4);
    EXPECT_TRUE(list.move_selected_by(-1));
    EXPECT_EQ(locations(list), (std::vector<std::string> { "a", "b", "d", "e", "c" }));
    EXPECT_EQ(list.current(), 4u);
    EXPECT_EQ(list[*list.current()].id, current_id);
    EXPECT_EQ(list.playing(), 4u);

    list.select_only(0);
    list.toggle_selected(4);
    EXPECT_TRUE(list.move_selected_to(3));
    EXPECT_EQ(locations(list), (std::vector<std::string> { "b", "d", "a", "c", "e" }));
    EXPECT_EQ(list.selected(), (std::vector<std::size_t> { 2, 3 }));

    NewEntry const inserted[] = { { "x" }, { "y" } };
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
    EXPECT_EQ(list.remove_selected(), 2u);
    EXPECT_EQ(list.current(), std::nullopt);
    EXPECT_EQ(list.playing(), std::nullopt);
    EXPECT_EQ(list.resume_index(), 1u);
    EXPECT_EQ(list[list.resume_index()].location, "d");

    NewEntry const front[] = { { "z" } };
    list.insert(front, 0);
    EXPECT_EQ(list[list.resume_index()].location, "d") << "insertions before it move the place along";

    list.select_all();
    list.remove_selected();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.remove_selected(), 0u);
}

TEST(PlayListTest, TheListStopsGrowingAtItsLimitAndTakesTagsInBatches)
{
    PlayList list;
    std::vector<NewEntry> many(PlayList::max_entries + 10, NewEntry { "same.mp3" });
    EXPECT_EQ(list.append(many), PlayList::max_entries);
    NewEntry const more[] = { { "more.mp3" } };
    EXPECT_EQ(list.append(more), 0u);

    auto const revision = list.revision();
    PlayList::TagResult const results[] = { { "same.mp3", SongTags { .title = "T", .artist = "A", .length_seconds = 9 } },
        { "absent.mp3", SongTags { .title = "X" } } };
    EXPECT_EQ(list.apply_tags(results), PlayList::max_entries);
    EXPECT_GT(list.revision(), revision);
    EXPECT_EQ(list[PlayList::max_entries - 1].title, "T");
    EXPECT_EQ(list[0].shown_title(), "T");
    EXPECT_TRUE(list[0].tags_read);
}

} // namespace
} // namespace velmora::playlist::test
