/*
 * Checks font records kept in the info profile. Keys missing from a section take defaults, some
 * from the language table. write_changed_font_records writes only the records that differ from the
 * old ones, and leaves other keys of a section alone. A play-list colour left to the skin reads as
 * skin_colour and is stored as -1. A second test covers the lyrics-host key in SERVICE and the
 * default command of each hot-key slot.
 */
#include "common/messages.h"
#include "player/settings/font_records.h"
#include "player/settings/settings_files.h"

#include <gtest/gtest.h>

namespace velmora::settings {
namespace {

TEST(FontRecords, AbsentKeysTakeTheLanguageDefaultsAndOnlyChangedRecordsAreWritten)
{
    // A default-constructed table; the play list's default face is its text 212.
    common::LanguageTable texts; // the built-in defaults
    auto info = common::ProfileFile::from_text("[TEXT_INFO]\r\nnormal=255\r\nheight=9\r\nweight=700\r\nfont=Nanum\r\n"
                                               "[DESK_LYRICS_INFO]\r\nfontname=Serif\r\narrange=1\r\n");
    auto const read = read_font_records(info, texts);
    // TEXT_INFO fills the lyrics record: normal=255 becomes the first colour, and the other four
    // are 0.
    EXPECT_EQ(read.lyrics, (FontRecord { "Nanum", 9, 700, { 255, 0, 0, 0, 0 } }));
    EXPECT_EQ(read.play_list.face, texts.text(212));
    EXPECT_EQ(read.play_list.height, 12);
    EXPECT_EQ(read.play_list.colours[0], skin_colour) << "the play list keeps its skin's colours until one is chosen";
    EXPECT_FALSE(read.play_list_chosen);
    EXPECT_EQ(read.mini_lyric, (FontRecord { "", 8, 400, {} }));
    // Only fontname came from the file; height 20, weight 400 and the five colours are defaults.
    EXPECT_EQ(read.desktop_lyric, (FontRecord { "Serif", 20, 400, { 16744448, 0, 16711935, 16777215, 0 } }));

    std::string const untouched = info.text();
    // Old and new records are equal, so the profile text stays byte for byte the same.
    write_changed_font_records(read, read, info);
    EXPECT_EQ(info.text(), untouched) << "nothing changed, nothing written";

    auto changed = read;
    changed.mini_lyric = { "Gothic", 14, 700, { 0xFF, 0xFF00, 0, 0, 0x123456 } };
    changed.desktop_lyric.colours[2] = 0x00FF00;
    // The mini lyric goes to TRAY_LYRIC and TRAY_LYRIC_NEXT, with its fifth colour as shadow and
    // the next line at 14 − 2 = 12.
    write_changed_font_records(changed, read, info);
    EXPECT_EQ(info.read_string("TRAY_LYRIC", "font"), "Gothic");
    EXPECT_EQ(info.read_int("TRAY_LYRIC", "shadow", 0), 0x123456);
    EXPECT_EQ(info.read_int("TRAY_LYRIC_NEXT", "height", 0), 12) << "the next line two units smaller";
    EXPECT_EQ(info.read_int("TRAY_LYRIC_NEXT", "normal", 0), 0xFF);
    // The desktop record's third colour is stored under foreback.
    EXPECT_EQ(info.read_int("DESK_LYRICS_INFO", "foreback", 0), 0x00FF00);
    EXPECT_EQ(info.read_int("DESK_LYRICS_INFO", "arrange", 0), 1) << "other keys of the section stay";
    EXPECT_FALSE(info.find("LIST_FONT", "font")) << "the play list's record did not change";
    // Reading back gives the changed records, so every key written is read into the same field.
    EXPECT_EQ(read_font_records(info, texts), changed);

    auto chosen = changed;
    chosen.play_list.colours[2] = 0x0000FF;
    write_changed_font_records(chosen, changed, info);
    // Choosing one colour writes the whole record; colour 0, still the skin's, is stored as -1.
    EXPECT_EQ(info.read_int("LIST_FONT", "normal", 0), -1) << "a colour left to the skin is kept so";
    auto const reread = read_font_records(info, texts);
    EXPECT_TRUE(reread.play_list_chosen);
    EXPECT_EQ(reread.play_list.colours,
        (std::array<std::uint32_t, 5> { skin_colour, skin_colour, 0x0000FF, skin_colour, skin_colour }));
}

TEST(PreferenceFields, TheLyricsHostAndTheSlotsOwnCommandsAreKept)
{
    auto files
        = SettingsFiles { common::ProfileFile::from_text("[MAIN]\r\nvolume=10\r\n"), common::ProfileFile::from_text({}),
              common::RegistryStore(::testing::TempDir() + "/font-records-registry.ini") };
    auto settings = read_settings(files);
    EXPECT_TRUE(settings.lyrics_host.empty());
    write_settings(settings, files);
    // An empty host with no key before writes no key.
    EXPECT_FALSE(files.info.find("SERVICE", "host")) << "no choice, no key";
    settings.lyrics_host = "lyrics.example.net";
    write_settings(settings, files);
    EXPECT_EQ(read_settings(files).lyrics_host, "lyrics.example.net");
    settings.lyrics_host.clear();
    write_settings(settings, files);
    // Once the key exists, clearing the choice writes an empty value instead of removing it.
    EXPECT_EQ(files.info.read_string("SERVICE", "host", "absent"), "") << "a cleared choice is written empty";

    EXPECT_EQ(HotKeySet::default_command(0), static_cast<int>(messages::CommandPrevious));
    EXPECT_EQ(HotKeySet::default_command(6), static_cast<int>(messages::CommandRepeatOff));
    EXPECT_EQ(HotKeySet::default_command(12), static_cast<int>(messages::CommandTrayLyric));
    // Only slots 0 to 12 have a default command; any other index gives 0.
    EXPECT_EQ(HotKeySet::default_command(13), 0);
    EXPECT_EQ(HotKeySet::default_command(-1), 0);
}

} // namespace
} // namespace velmora::settings
