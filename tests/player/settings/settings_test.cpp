/*
 * Checks how player settings are read from and written back to profile files in a scratch
 * directory: defaults when Info.ini is missing, clamping and fallbacks of stored values, keys
 * spread over several sections and a second registry.ini, the list column table, a write-then-read
 * round trip, and the split between shipped and user copies. The read_from helper rewrites
 * Info.ini before each read, so one directory can serve a whole loop of cases. read_settings takes
 * a SettingsFiles opened on a directory. write_settings changes only the in-memory files until
 * save is called.
 */
#include "player/settings/settings_files.h"
#include "tests/common/scratch_directory.h"

#include <array>
#include <gtest/gtest.h>

namespace velmora::settings {
namespace {

using test::read_bytes;
using test::ScratchDirectory;
using test::write_bytes;

Settings read_from(ScratchDirectory const& directory, std::string_view info_text)
{
    write_bytes(directory / "Info.ini", info_text);
    return read_settings(SettingsFiles::open(directory.path()));
}

TEST(Settings, AbsentFileGivesTheDefaults)
{
    ScratchDirectory directory;
    // No file is written here, so every field must come from the built-in defaults; event_popup
    // defaults to the text 0.
    Settings const settings = read_settings(SettingsFiles::open(directory.path()));
    EXPECT_EQ(settings.volume, 0);
    EXPECT_FALSE(settings.playlist_shown);
    EXPECT_FALSE(settings.hidden);
    EXPECT_EQ(settings.buffer_ms, 5000);
    EXPECT_EQ(settings.event_popup, "0");
    EXPECT_EQ(settings.skin_file, "");
    EXPECT_FALSE(settings.color_theme);
    EXPECT_FALSE(settings.hot_keys.enabled());
    EXPECT_EQ(settings.columns, ColumnTable::defaults());
}

TEST(Settings, ClampsAndDefaultsOfStoredValues)
{
    struct Case {
        std::string_view info;
        int volume;
        int buffer_ms;
        std::string_view event_popup;
    };
    // Volume is kept within 0..254: 300 and 255 become 254, and -3 becomes 0. A buffer below 500
    // ms, such as 499, 200 or -2000, falls back to the 5000 default, while 500 and 1000 are kept.
    // An event popup value longer than 14 characters keeps only its first 14, and an empty one
    // reads as 0.
    std::array const cases {
        Case { "[MAIN]\nvolume=300\nbuff=200\n", 254, 5000, "0" },
        Case { "[MAIN]\nvolume=255\nbuff=1000\n", 254, 1000, "0" },
        Case { "[MAIN]\nvolume=254\nbuff=500\n", 254, 500, "0" },
        Case { "[MAIN]\nvolume=100\nbuff=499\n", 100, 5000, "0" },
        Case { "[MAIN]\nvolume=-3\nbuff=-2000\n", 0, 5000, "0" },
        Case { "[MAIN]\nevpopno=123456789012345678\n", 0, 5000, "12345678901234" },
        Case { "[MAIN]\nevpopno=\n", 0, 5000, "0" },
        Case { "[MAIN]\nevpopno=77\n", 0, 5000, "77" },
    };
    ScratchDirectory directory;
    for (auto const& c : cases) {
        Settings const settings = read_from(directory, c.info);
        EXPECT_EQ(settings.volume, c.volume) << c.info;
        EXPECT_EQ(settings.buffer_ms, c.buffer_ms) << c.info;
        EXPECT_EQ(settings.event_popup, c.event_popup) << c.info;
    }
    // Both transparencies are clamped into 0..255: 999 becomes 255 and -1 becomes 0.
    Settings const opaque = read_from(directory, "[MAIN]\nminilyrictrans=999\nnofitytrans=-1\n");
    // A repeat mode the player never writes is off, for the controller, the window and the play list alike.
    for (std::string_view info : { "[MAIN]\nrepeat=3\n", "[MAIN]\nrepeat=-1\n", "[MAIN]\nrepeat=banana\n" })
        EXPECT_EQ(read_from(directory, info).repeat, messages::RepeatMode::Off) << info;
    EXPECT_EQ(opaque.mini_lyric_transparency, 255);
    EXPECT_EQ(opaque.notification_transparency, 0);
}

TEST(Settings, ReadsEveryKeyFromItsSection)
{
    ScratchDirectory directory;
    // The skin file and colour theme come from the Velmora section of registry.ini, with their
    // surrounding quotes removed; the theme's quoted digits are read as a number.
    write_bytes(directory / "registry.ini", "[Velmora]\nSkinFileName=\"Night.velmora\"\nColorTheme=\"5705\"\n");
    // Every flag is set to 1, so a key read under the wrong name or section shows up as false; the
    // lyric keys live in DESK_LYRICS_INFO, not MAIN.
    Settings const settings = read_from(directory,
        "[MAIN]\nplaylist=1\nequalize=1\nshuffle=1\nminimode=1\nrepeat=2\nmedialibrary=1\nvolume=128\n"
        "volmute=1\ntimeshow=1\nalwaystop=1\ntraylyric=1\nhidemode=1\nshowminilyric=1\ntraymode=1\n"
        "playlistmode=3\nplayshufflemode=1\nfilexecutemode=1\nnotifywnd=1\nminilyrictrans=200\n"
        "nofitytrans=180\nplayonstart=1\ntraynotinevershow=1\nhotkey=1\nbuff=3000\nevpopno=42\n"
        "spectrummode=2\n[DESK_LYRICS_INFO]\narrange=1\nydis=12\nypos=90\n");
    EXPECT_TRUE(settings.playlist_shown && settings.equalizer_shown && settings.shuffle && settings.mini_mode);
    EXPECT_TRUE(settings.library_shown && settings.mute && settings.time_display && settings.always_on_top);
    EXPECT_TRUE(settings.tray_lyric && settings.hidden && settings.mini_lyric && settings.tray_on_minimize);
    EXPECT_TRUE(settings.notification && settings.play_on_start && settings.tray_notice_off);
    EXPECT_TRUE(settings.hot_keys.enabled());
    // The stored repeat value 2 reads as RepeatMode::One.
    EXPECT_EQ(settings.repeat, messages::RepeatMode::One);
    EXPECT_EQ(settings.volume, 128);
    EXPECT_EQ(settings.playlist_mode, 3);
    EXPECT_EQ(settings.shuffle_mode, 1);
    EXPECT_EQ(settings.file_execute_mode, 1);
    EXPECT_EQ(settings.mini_lyric_transparency, 200);
    EXPECT_EQ(settings.notification_transparency, 180);
    EXPECT_EQ(settings.buffer_ms, 3000);
    EXPECT_EQ(settings.event_popup, "42");
    EXPECT_EQ(settings.spectrum_mode, 0); // the spectrum always starts in mode 0
    EXPECT_EQ(settings.lyric_arrangement, 1);
    EXPECT_EQ(settings.lyric_spacing, 12);
    EXPECT_EQ(settings.lyric_position, 90);
    EXPECT_EQ(settings.skin_file, "Night.velmora");
    EXPECT_EQ(settings.color_theme, 5705);
}

TEST(ColumnTable, EightDefaultColumnsWhenTheFileHasNone)
{
    ScratchDirectory directory;
    // An empty file, a zero count and a negative count all fall back to the default table, and any
    // stored TotalEnable is then ignored in favour of 8.
    for (std::string_view info :
        { "", "[LIST_HEADER]\nTotalHeader=0\nTotalEnable=3\n", "[LIST_HEADER]\nTotalHeader=-4\n" }) {
        ColumnTable const table = read_from(directory, info).columns;
        ASSERT_EQ(table.columns.size(), 8u) << info;
        EXPECT_EQ(table.total_enabled, 8);
        std::array const widths { 40, 150, 50, 50, 150, 70, 50, 50 };
        for (int index = 0; index < 8; ++index) {
            Column const& column = table.columns[static_cast<std::size_t>(index)];
            // Each default column is enabled and visible, ordered by its index, with its width
            // from the array above and an id counting up from 6251.
            EXPECT_EQ(column, (Column { 1, index, 1, widths[static_cast<std::size_t>(index)], 6251 + index }));
        }
    }
}

TEST(ColumnTable, ReadsStoredColumnsAndCapsTheirNumber)
{
    ScratchDirectory directory;
    // Fields follow the key order ENABLE, ORDER, VISI, WIDTH, ID. The second column stores only
    // WIDTH, so its other fields read as 0, and total_enabled is taken as stored rather than
    // counted.
    ColumnTable const table = read_from(directory,
        "[LIST_HEADER]\nTotalHeader=2\nTotalEnable=1\n"
        "[LIST_HEADER_01]\nENABLE=1\nORDER=1\nVISI=1\nWIDTH=80\nID=6253\n"
        "[LIST_HEADER_02]\nWIDTH=33\n")
                                  .columns;
    EXPECT_EQ(table.total_enabled, 1);
    ASSERT_EQ(table.columns.size(), 2u);
    EXPECT_EQ(table.columns[0], (Column { 1, 1, 1, 80, 6253 }));
    EXPECT_EQ(table.columns[1], (Column { 0, 0, 0, 33, 0 }));

    // An oversized TotalHeader is capped at max_columns instead of producing that many columns.
    EXPECT_EQ(read_from(directory, "[LIST_HEADER]\nTotalHeader=2000000000\n").columns.columns.size(),
        static_cast<std::size_t>(ColumnTable::max_columns));
}

TEST(Settings, WriteThenReadReproducesTheRecord)
{
    ScratchDirectory directory;
    // The file starts with a comment and an unrelated section and uses CRLF endings, all of which
    // the rewrite must preserve.
    write_bytes(directory / "Info.ini", "; kept\r\n[TEXT_INFO]\r\nfont=Nanum\r\n[MAIN]\r\nvolume=10\r\n");
    auto files = SettingsFiles::open(directory.path());
    Settings settings = read_settings(files);
    settings.volume = 200;
    settings.hidden = true;
    settings.repeat = messages::RepeatMode::All;
    settings.buffer_ms = 1500;
    settings.event_popup = "1234";
    settings.lyric_position = -40;
    settings.spectrum_mode = 3;
    settings.skin_file = "Blue.velmora";
    settings.color_theme = 5702;
    // Dropping a column and widening another checks that the whole column table is written back,
    // not only its changed values.
    settings.columns.columns.pop_back();
    settings.columns.columns[0].width = 99;
    settings.columns.total_enabled = 7;
    settings.hot_keys.set_enabled(true);
    settings.hot_keys.slots()[6].command = 5108;
    settings.hot_keys.slots()[6].virtual_key = 0x52;
    // write_settings only edits the in-memory files; save puts them on disk, and the reread below
    // opens them afresh.
    write_settings(settings, files);
    ASSERT_TRUE(files.save());

    Settings const reread = read_settings(SettingsFiles::open(directory.path()));
    EXPECT_EQ(reread.volume, 200);
    EXPECT_TRUE(reread.hidden);
    EXPECT_EQ(reread.repeat, messages::RepeatMode::All);
    EXPECT_EQ(reread.buffer_ms, 1500);
    EXPECT_EQ(reread.event_popup, "1234");
    EXPECT_EQ(reread.lyric_position, -40);
    EXPECT_EQ(reread.skin_file, "Blue.velmora");
    EXPECT_EQ(reread.color_theme, 5702);
    EXPECT_EQ(reread.columns, settings.columns);
    EXPECT_TRUE(reread.hot_keys.enabled());
    EXPECT_EQ(reread.hot_keys.slots()[6].command, 5108);
    EXPECT_EQ(reread.hot_keys.slots()[6].virtual_key, 0x52);

    std::string const info = read_bytes(directory / "Info.ini");
    // The existing volume line is updated in place, and new MAIN keys are inserted right after it,
    // still with CRLF endings.
    EXPECT_TRUE(info.starts_with("; kept\r\n[TEXT_INFO]\r\nfont=Nanum\r\n[MAIN]\r\nvolume=200\r\nplaylist=0\r\n"))
        << info;
    EXPECT_NE(info.find("spectrummode=3\r\n"), std::string::npos);

    // Clearing the theme and writing again must remove it: reading the same in-memory files, with
    // no save, then finds no theme.
    settings.color_theme.reset();
    write_settings(settings, files);
    EXPECT_FALSE(read_settings(files).color_theme);
}

TEST(SettingsFiles, ShippedFilesAreReadAndSavedToTheConfigDirectory)
{
    ScratchDirectory directory;
    std::filesystem::create_directories(directory / "program");
    std::filesystem::create_directories(directory / "config");
    write_bytes(directory / "program" / "Info.ini", "[MAIN]\nvolume=77\n");
    // The two environment variables point the argument-less open at a program directory holding
    // the shipped file and at a separate config directory for the user's copy.
    setenv("VELMORA_PROGRAM_DIR", (directory / "program").c_str(), 1);
    setenv("VELMORA_CONFIG_DIR", (directory / "config").c_str(), 1);

    auto files = SettingsFiles::open();
    EXPECT_EQ(read_settings(files).volume, 77);
    files.info.write_int("MAIN", "volume", 5);
    ASSERT_TRUE(files.save());
    // Saving leaves the shipped copy untouched; the change lands in the config directory instead.
    EXPECT_EQ(read_bytes(directory / "program" / "Info.ini"), "[MAIN]\nvolume=77\n");
    EXPECT_EQ(read_bytes(directory / "config" / "Info.ini"), "[MAIN]\nvolume=5\n");
    EXPECT_EQ(read_settings(SettingsFiles::open()).volume, 5); // the user's copy wins from now on

    // The variables are cleared so that they do not stay set for the rest of the test process.
    unsetenv("VELMORA_PROGRAM_DIR");
    unsetenv("VELMORA_CONFIG_DIR");
}

} // namespace
} // namespace velmora::settings
