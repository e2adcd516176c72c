// The player's menus: their layout and texts, the lists filled from folders and files each
// time they open, the marks they show, and the commands they post.

#include "common/messages.h"
#include "common/profile.h"
#include "player/menus/menu_layout.h"
#include "player/menus/menu_texts.h"
#include "player/menus/player_menus.h"
#include "tests/common/scratch_directory.h"
#include "tests/platform/gui/gui_fixture.h"

#include <QAction>
#include <QMenu>
#include <set>

namespace velmora::menus {
namespace {

using namespace messages;

// The command numbers of a menu definition's items, pop-ups as "[title: ...]".
std::string outline(std::vector<MenuItem> const& items)
{
    // Items are joined by single spaces: a command shows its number, a separator "-", and the
    // three lists that are filled at opening show only a word, since their items are not in the
    // definition. A pop-up shows its own number and then its items, so the Play menu's only pop-up
    // reads "[5107: 5108 5110 5109]".
    std::string text;
    for (auto const& item : items) {
        // The space goes before every entry except the first, so there is no leading or trailing
        // space and an empty list gives an empty string.
        if (!text.empty())
            text += " ";
        switch (item.kind) {
        case ItemKind::Command:
            text += std::to_string(item.number);
            break;
        case ItemKind::Separator:
            text += "-";
            break;
        case ItemKind::Popup:
            // The inner text is built by the same function in a fresh string, so a pop-up with no
            // items reads "[n: ]".
            text += "[" + std::to_string(item.number) + ": " + outline(item.items) + "]";
            break;
        case ItemKind::SkinList:
            text += "skins";
            break;
        case ItemKind::ThemeList:
            text += "themes";
            break;
        case ItemKind::LanguageList:
            text += "languages";
            break;
        }
    }
    return text;
}

// Gathers, depth first, a pointer to every command and every pop-up at any depth, each pop-up
// before its own items; separators and the filled lists are left out. The pointers point into
// items, so they are only good while that vector lives unchanged.
void collect(std::vector<MenuItem> const& items, std::vector<MenuItem const*>& out)
{
    for (auto const& item : items) {
        if (item.kind == ItemKind::Command || item.kind == ItemKind::Popup)
            out.push_back(&item);
        // Every item is descended into, not only pop-ups; an item without children adds nothing.
        collect(item.items, out);
    }
}

TEST(MenuLayout, SixMenusInTheirOrder)
{
    // The ASSERT ends the test before the indexing below if the count differs, so a missing menu
    // cannot be indexed past the end.
    auto const& menus = menu_layout();
    ASSERT_EQ(menus.size(), static_cast<std::size_t>(MenuCount));
    // Each outline fixes both which commands a menu has and their order, so moving, adding or
    // removing an item means changing the expected string here.
    EXPECT_EQ(outline(menus[MenuFile].items), "5001 5002 5003 - 5004 5005 - 5008");
    EXPECT_EQ(outline(menus[MenuPlay].items),
        "5101 5102 5115 5103 5104 - 5105 5106 - [5107: 5108 5110 5109] 5111 - 5112 5113 5114 - 5117 - 5118 5119");
    EXPECT_EQ(outline(menus[MenuView].items), "5202 5203 5204 - 5205 5206 5207 - 7201");
    // In the Option menu the skins and the languages are whole pop-ups filled at opening, while
    // the themes pop-up holds its filled list followed by a separator and two fixed commands.
    EXPECT_EQ(outline(menus[MenuOption].items),
        "[5299: skins] [5701: themes - 5700 5702] - 5301 [5302: languages] - 5303 5304 - 5305 - 5308 5306");
    EXPECT_EQ(outline(menus[MenuHelp].items), "5401 - 5404");
    // The context menu repeats commands of the other menus, some regrouped under pop-ups of its
    // own, so one command number can stand in two menus.
    EXPECT_EQ(outline(menus[MenuContext].items),
        "5001 5002 5003 5004 5005 - [5501: 5101 5102 5103 5104 5105 5106] [5502: 5112 5113 5114] "
        "[5107: 5108 5110 5109] 5111 - 5117 - 5118 5119 - 7201 - 5300 - [5302: languages] 5305 5308 5306 - 7202 5008");
    // menu_of_button turns a skin button's name into a menu index; a name that is no menu button
    // gives -1.
    EXPECT_EQ(menu_of_button("MENU_PLAY"), MenuPlay);
    EXPECT_EQ(menu_of_button("MENU_HELP"), MenuHelp);
    EXPECT_EQ(menu_of_button("PLAY"), -1);
}

// Every item has its text in both shipped language files, under its own section, and a
// built-in English one for installations without them.
TEST(MenuLayout, EveryItemHasItsTextInTheShippedLanguageFiles)
{
    std::vector<MenuItem const*> items;
    for (auto const& menu : menu_layout())
        collect(menu.items, items);
    for (char const* file : { "VELMORA_ENGLISH.ini", "VELMORA_KOREAN.ini" }) {
        // VELMORA_DIST_DIR must be defined at build time and point at the folder that holds both
        // shipped files.
        auto const language = common::ProfileFile::load(std::filesystem::path(VELMORA_DIST_DIR) / file);
        for (auto const* item : items) {
            // The trace names the file, the section and the number, so a failing expectation tells
            // which text is missing.
            SCOPED_TRACE(std::string(file) + " " + std::string(item->section) + " " + std::to_string(item->number));
            // The key is the command number written in decimal, looked up in the item's own
            // section.
            EXPECT_FALSE(language.read_string(item->section, std::to_string(item->number)).empty());
            // The built-in text does not depend on the file, so it is checked once per file, twice
            // in all.
            EXPECT_FALSE(MenuTexts::default_text(item->number).empty());
        }
    }
}

TEST(MenuTexts, TheLanguageFileFirstThenTheBuiltInText)
{
    // Under MMPLAY the file has a text for 5104 and an empty one for 5101, and MMCOLORTHEME has
    // 5699 set to 0.
    MenuTexts const texts(common::ProfileFile::from_text("[MMPLAY]\n5104=Weiter\n5101=\n[MMCOLORTHEME]\n5699=0\n"));
    EXPECT_EQ(texts.text("MMPLAY", CommandNext), "Weiter");
    EXPECT_EQ(texts.text("MMPLAY", CommandPrevious), "Previous") << "an empty value falls back too";
    EXPECT_EQ(texts.text("MMFILE", CommandNext), "Next") << "the key is read in the item's own section";
    EXPECT_FALSE(texts.english_theme_names());
    EXPECT_TRUE(MenuTexts().english_theme_names());
}

class PlayerMenusTest : public platform::fixture::GuiTest {
protected:
    // Each test gets an empty Skins folder under the scratch directory, which make() passes as the
    // program directory. It also gets a window whose handler records the wparam of each Command
    // message, and that list is how the tests see what a menu item posted.
    void SetUp() override
    {
        GuiTest::SetUp();
        std::filesystem::create_directories(scratch / "Skins");
        window = platform::create_window({ "MenuOwner", "", 0,
            [this](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam) {
                if (message == Command)
                    commands.push_back(static_cast<unsigned>(wparam));
                return platform::LResult(0);
            } });
    }
    void TearDown() override
    {
        // The menus go first, before the window they were made for is destroyed, and both go
        // before the base class tears down the GUI.
        menus.reset();
        platform::destroy_window(window);
        GuiTest::TearDown();
    }

    // Each call replaces the menus made before. The sets and names are copied into the lambdas, so
    // they stay valid after make() returns. The current language is always 9, and the texts are
    // the built-in ones, which is why the expected strings below are English.
    void make(std::set<unsigned> checked = {}, std::set<unsigned> disabled = {}, std::string skin = {}, int theme = -1)
    {
        menus = std::make_unique<PlayerMenus>(MenuSources { .window = window,
            .program_directory = scratch.path(),
            .checked = [checked](unsigned command) { return checked.contains(command); },
            .enabled = [disabled](unsigned command) { return !disabled.contains(command); },
            .current_skin = [skin] { return skin; },
            .current_theme = [theme] { return theme; },
            .current_language = [] { return 9u; } });
        menus->build(MenuTexts());
    }

    // A pop-up of a menu, shown as the desktop shows it: its items are listed and marked now.
    QMenu* open(int menu, unsigned popup = 0)
    {
        // With no pop-up number the top-level menu itself is shown. Otherwise the menu's direct
        // actions are searched for a sub-menu whose data is that number, the last match wins, and
        // nullptr comes back when none matches.
        QMenu* shown = menus->menu(menu);
        if (popup) {
            shown = nullptr;
            for (auto* action : menus->menu(menu)->actions())
                if (action->menu() && action->data().toUInt() == popup)
                    shown = action->menu();
        }
        if (shown)
            Q_EMIT shown->aboutToShow();
        return shown;
    }
    static QAction* action(QMenu* menu, unsigned command)
    {
        // Sub-menu actions and actions without data are skipped; the first action that carries the
        // command is returned.
        for (auto* action : menu->actions())
            if (!action->menu() && action->data().isValid() && action->data().toUInt() == command)
                return action;
        return nullptr;
    }
    static std::vector<std::string> texts(QMenu* menu)
    {
        std::vector<std::string> list;
        for (auto* action : menu->actions())
            list.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return list;
    }

    test::ScratchDirectory scratch;
    platform::WindowHandle window { 0 };
    std::vector<unsigned> commands;
    std::unique_ptr<PlayerMenus> menus;
};

TEST_F(PlayerMenusTest, TheSkinsAreListedAfreshAtEveryOpeningWithTheirNamesAsWritten)
{
    make({}, {}, "Dark.velmora");
    auto* skins = open(MenuOption, MenuSkins);
    ASSERT_NE(skins, nullptr);
    EXPECT_TRUE(skins->actions().empty()) << "an empty folder gives an empty menu";
    EXPECT_TRUE(open(MenuOption, MenuSkins)->actions().empty()) << "and again at the second opening";

    // The three files are written after the menus were built; only the two .velmora packages are
    // listed, without their extension.
    for (auto const* name : { "Dark.velmora", "Rock & Roll.velmora", "notes.txt" })
        test::write_bytes(scratch / "Skins" / name, "zip");
    skins = open(MenuOption, MenuSkins);
    EXPECT_EQ(texts(skins), (std::vector<std::string> { "Dark", "Rock && Roll" })) << "an & is no mnemonic";
    // The current skin was given as "Dark.velmora", file name and extension, and it marks the item
    // shown as Dark.
    EXPECT_TRUE(action(skins, CommandSkinFirst)->isChecked()) << "the current skin";
    EXPECT_FALSE(action(skins, CommandSkinFirst + 1)->isChecked());
    EXPECT_EQ(menus->skin_name(CommandSkinFirst + 1), "Rock & Roll");

    // Once the file is gone the numbering starts again from CommandSkinFirst, so an item's command
    // depends on the last opening, and a command beyond the list has an empty name.
    std::filesystem::remove(scratch / "Skins" / "Dark.velmora");
    skins = open(MenuOption, MenuSkins);
    EXPECT_EQ(texts(skins), (std::vector<std::string> { "Rock && Roll" })) << "no item of the last opening stays";
    EXPECT_EQ(menus->skin_name(CommandSkinFirst), "Rock & Roll");
    EXPECT_EQ(menus->skin_name(CommandSkinFirst + 1), "");
}

// Skin commands run from 5310: beyond 91 packages they would reach 5401, the user guide.
TEST_F(PlayerMenusTest, TheSkinListStopsBeforeItsCommandsReachTheNextCommand)
{
    // 120 packages are written, 29 more than the list may hold.
    for (int n = 0; n < 120; ++n)
        test::write_bytes(scratch / "Skins" / ("skin" + std::to_string(1000 + n) + ".velmora"), "zip");
    make();
    auto* skins = open(MenuOption, MenuSkins);
    // CommandSkinFirst to CommandSkinLast is 91 commands, so the list ends with the 91st package
    // and the rest are left out.
    ASSERT_EQ(skins->actions().size(), 91);
    EXPECT_EQ(skins->actions().back()->data().toUInt(), static_cast<unsigned>(CommandSkinLast));
    EXPECT_LT(static_cast<unsigned>(CommandSkinLast), static_cast<unsigned>(CommandUserGuide));
}

TEST_F(PlayerMenusTest, TheColourThemesEndAtTheFirstMissingSection)
{
    // The current theme is the first predefined one, so once that theme is listed, its item is the
    // checked one.
    make({}, {}, {}, ColorThemeFirstPredefined);
    auto* themes = open(MenuOption, ColorThemeMenu);
    EXPECT_EQ(texts(themes), (std::vector<std::string> { "-", "Skin's Own Colours", "My Colour Theme..." }))
        << "no theme file: the separator and the two fixed items";

    // [5703] and [5705] are written with nothing between them, so only the first is listed. It
    // shows under its engname with the & doubled; the korname and the value keys do not show.
    test::write_bytes(scratch / "wColorTheme.ini",
        "[5703]\nengname=Sea & Sky\nkorname=바다\nvalue1=140\n[5705]\nengname=Skipped\nkorname=x\n");
    themes = open(MenuOption, ColorThemeMenu);
    EXPECT_EQ(
        texts(themes), (std::vector<std::string> { "Sea && Sky", "-", "Skin's Own Colours", "My Colour Theme..." }));
    EXPECT_TRUE(action(themes, ColorThemeFirstPredefined)->isChecked());
    EXPECT_FALSE(action(themes, ColorThemeOriginal)->isChecked());

    // New menus whose current theme is -1 check the skin's own colours instead.
    make({}, {}, {}, -1);
    themes = open(MenuOption, ColorThemeMenu);
    EXPECT_TRUE(action(themes, ColorThemeOriginal)->isChecked()) << "no theme: the skin's own colours";
}

TEST_F(PlayerMenusTest, MarksAndEnabledStatesAreAskedForAtEveryOpening)
{
    // Shuffle and Repeat All are checked and Lyric Search is disabled; every other command is
    // enabled and unchecked.
    make({ CommandShuffle, CommandRepeatAll }, { CommandLyricSearch });
    auto* play = open(MenuPlay);
    EXPECT_TRUE(action(play, CommandShuffle)->isChecked());
    EXPECT_FALSE(action(play, CommandMute)->isChecked());
    EXPECT_FALSE(action(play, CommandLyricSearch)->isEnabled());
    EXPECT_TRUE(action(play, CommandNext)->isEnabled());
    auto* repeat = open(MenuPlay, MenuRepeat);
    EXPECT_EQ(texts(repeat), (std::vector<std::string> { "Repeat Off", "Repeat One", "Repeat All" }));
    EXPECT_TRUE(action(repeat, CommandRepeatAll)->isChecked());
    EXPECT_FALSE(action(repeat, CommandRepeatOff)->isChecked());

    // New menus with other callbacks: the marks and the enabled states follow them, and nothing is
    // kept from the first menus.
    make({ CommandMute }, {});
    play = open(MenuPlay);
    EXPECT_FALSE(action(play, CommandShuffle)->isChecked());
    EXPECT_TRUE(action(play, CommandMute)->isChecked());
    EXPECT_TRUE(action(play, CommandLyricSearch)->isEnabled());
}

TEST_F(PlayerMenusTest, AChosenItemPostsItsCommandToTheWindow)
{
    make();
    // Mute is chosen from the context menu's volume pop-up, so a command also reaches the window
    // from a second menu.
    action(open(MenuPlay), CommandNext)->trigger();
    action(open(MenuContext, MenuContextVolume), CommandMute)->trigger();
    EXPECT_TRUE(commands.empty()) << "posted: the menu has closed before the command runs";
    // run_until turns the event loop until both posted commands arrive; they come in the order the
    // items were chosen.
    ASSERT_TRUE(run_until([&] { return commands.size() == 2; }));
    EXPECT_EQ(commands, (std::vector<unsigned> { CommandNext, CommandMute }));
}

TEST_F(PlayerMenusTest, TheLanguagesAreTheInstalledLanguageFiles)
{
    // Three files sit in the program directory: Korean with a name, English with no LANGUAGE
    // section, and a third that is not listed although it names itself.
    test::write_bytes(scratch / "VELMORA_KOREAN.ini", "[LANGUAGE]\nname=한국어\n");
    test::write_bytes(scratch / "VELMORA_ENGLISH.ini", "[MSG]\n");
    test::write_bytes(scratch / "VELMORA_KLINGON.ini", "[LANGUAGE]\nname=tlhIngan\n");
    make();
    auto* languages = open(MenuContext, MenuLanguage);
    EXPECT_EQ(texts(languages), (std::vector<std::string> { "ENGLISH", "한국어" }));
    EXPECT_TRUE(action(languages, CommandLanguageFirst)->isChecked()) << "English (9) is spoken";
    // The commands follow the listed order: the second item is language 18, and past the end there
    // is no language.
    EXPECT_EQ(menus->language(CommandLanguageFirst + 1), 18u);
    EXPECT_EQ(menus->language(CommandLanguageFirst + 2), std::nullopt);
}

} // namespace
} // namespace velmora::menus
