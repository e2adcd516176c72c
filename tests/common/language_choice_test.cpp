// Which language the player speaks: the user's choice, else the desktop's locale when its
// language file is installed, else the installation's language.

#include "common/language.h"
#include "common/language_choice.h"
#include "common/profile.h"
#include "tests/common/scratch_directory.h"

#include <gtest/gtest.h>

namespace velmora::common {
namespace {

// Territory, encoding and modifier suffixes are ignored, and case does not matter ("EN_us"). "C",
// "POSIX", empty and unknown names give 0.
TEST(LanguageChoice, LocaleNamesGiveTheirPrimaryLanguage)
{
    struct Case {
        char const* locale;
        std::uint32_t identifier;
    };
    for (auto [locale, identifier] : { Case { "ko_KR.UTF-8", 18 }, Case { "ko", 18 }, Case { "en_GB.utf8", 9 },
             Case { "EN_us", 9 }, Case { "de_DE@euro", 7 }, Case { "zh_TW.Big5", 4 }, Case { "nb_NO", 20 },
             Case { "C", 0 }, Case { "C.UTF-8", 0 }, Case { "POSIX", 0 }, Case { "", 0 }, Case { "tlh_QO", 0 } }) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(locale_language(locale), identifier);
    }
}

TEST(LanguageChoice, TheUsersChoiceThenTheLocaleWithAFileThenTheInstallation)
{
    test::ScratchDirectory scratch;
    // Verstamp.dll supplies the installation's language, which is 9 here. Only the Korean language
    // file is installed.
    test::write_bytes(scratch / "Verstamp.dll", "[LANG]\r\nLang=9\r\n");
    test::write_bytes(scratch / "VELMORA_KOREAN.ini", "[MSG]\r\nsz_no_lyric=가사 없음\r\n");
    EXPECT_EQ(choose_language(scratch.path(), std::nullopt, "ko_KR.UTF-8"), 18u);
    // A locale whose language has no installed file falls back to the installation's language.
    EXPECT_EQ(choose_language(scratch.path(), std::nullopt, "de_DE.UTF-8"), 9u) << "no German file installed";
    EXPECT_EQ(choose_language(scratch.path(), std::nullopt, "C"), 9u);
    // An explicit choice wins even when the locale's own file is installed, and 0 counts as a
    // choice rather than as no choice.
    EXPECT_EQ(choose_language(scratch.path(), 9u, "ko_KR.UTF-8"), 9u) << "the user said otherwise";
    EXPECT_EQ(choose_language(scratch.path(), 0u, "ko_KR.UTF-8"), 0u);

    LanguageTable table;
    table.set_up_identifier(choose_language(scratch.path(), std::nullopt, "ko_KR"));
    table.load(scratch.path());
    EXPECT_EQ(table.file_name(), "VELMORA_KOREAN.ini");
    // Entry 5 of the table is read from the file's sz_no_lyric key.
    EXPECT_EQ(table.text(5), "가사 없음");

    EXPECT_EQ(chosen_language(ProfileFile::from_text("[MAIN]\nlanguage=18\n")), 18u);
    EXPECT_EQ(chosen_language(ProfileFile::from_text("[MAIN]\nlanguage=0\n")), 0u);
    // A missing key, an empty value, a name rather than a number, and trailing characters after
    // the digits all count as no choice.
    for (char const* text :
        { "[MAIN]\nvolume=3\n", "[MAIN]\nlanguage=\n", "[MAIN]\nlanguage=ko\n", "[MAIN]\nlanguage=18x\n" })
        EXPECT_EQ(chosen_language(ProfileFile::from_text(text)), std::nullopt) << text;
}

TEST(LanguageChoice, InstalledLanguagesAreTheFilesThatNameALanguage)
{
    test::ScratchDirectory scratch;
    test::write_bytes(scratch / "VELMORA_KOREAN.ini", "[LANGUAGE]\r\nname=한국어\r\n");
    test::write_bytes(scratch / "VELMORA_ENGLISH_UNITEDKINGDOM.ini", "[MSG]\r\n");
    test::write_bytes(scratch / "VELMORA_ELVISH.ini", "[LANGUAGE]\r\nname=Quenya\r\n");
    test::write_bytes(scratch / "Info.ini", "[MAIN]\r\n");
    std::filesystem::create_directories(scratch / "VELMORA_ENGLISH.ini"); // a folder is no file
    // The English file counts even with no [LANGUAGE] section, while ELVISH counts not even with a
    // name, matching islang_identifier's failure below. Info.ini and a folder with a language
    // file's name are skipped.
    auto const languages = installed_languages(scratch.path());
    ASSERT_EQ(languages.size(), 2u);
    // The expected order puts ENGLISH_UNITEDKINGDOM before KOREAN, which is not ascending
    // identifier order.
    EXPECT_EQ(languages[0].identifier, 2057u);
    // Without a [LANGUAGE] name, the display name is the file name between "VELMORA_" and ".ini".
    EXPECT_EQ(languages[0].display_name, "ENGLISH_UNITEDKINGDOM");
    EXPECT_EQ(languages[1].identifier, 18u);
    EXPECT_EQ(languages[1].file_name, "VELMORA_KOREAN.ini");
    EXPECT_EQ(languages[1].display_name, "한국어");
    EXPECT_EQ(islang_identifier("ISLANG_KOREAN"), 18u);
    EXPECT_EQ(islang_identifier("ISLANG_ELVISH"), std::nullopt);
}

} // namespace
} // namespace velmora::common
