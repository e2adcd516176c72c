/*
 * Turns the menu layout into Qt menus owned by PlayerMenus. build makes one QMenu per definition,
 * and fill walks the items recursively, adding actions that store their command number as data. A
 * triggered action posts that number to the window. Every menu and pop-up runs refresh_marks on
 * aboutToShow, which asks the MenuSources callbacks for check marks and enabled states. Pop-ups
 * that hold a list are cleared and refilled first. m_skins and m_languages keep the last listing,
 * so skin_name, language and refresh_marks can map a command number back to its entry.
 */
#include "player/menus/player_menus.h"

#include "common/trace.h"
#include "platform/gui/code_page_text.h"
#include "player/skin/skin_package.h"
#include "player/skin/theme.h"

#include <QActionGroup>
#include <QMenu>

namespace velmora::menus {

namespace {

using namespace messages;

// A name from a file is shown as written: "&" would otherwise mark a mnemonic.
QString shown_as_written(std::string_view text)
{
    // "R&B" becomes "R&&B", which Qt shows as "R&B" instead of underlining "B".
    return platform::to_qstring(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Only pop-ups holding a placeholder list are cleared and refilled on each show; the others are
// built once.
bool holds_a_list(std::vector<MenuItem> const& items)
{
    return std::ranges::any_of(items, [](MenuItem const& item) {
        return item.kind == ItemKind::SkinList || item.kind == ItemKind::ThemeList
            || item.kind == ItemKind::LanguageList;
    });
}

// The lower bound is checked before subtracting, so the unsigned difference cannot wrap. With
// first 5310 and count 2, command 5311 is in range and 5312 is not.
bool in_range(unsigned command, unsigned first, std::size_t count)
{
    return command >= first && command - first < count;
}

} // namespace

PlayerMenus::PlayerMenus(MenuSources sources)
    : m_sources(std::move(sources))
{ }

PlayerMenus::~PlayerMenus() = default;

// m_texts must be replaced before fill runs, because fill reads it. Clearing m_menus deletes the
// old QMenus, and their connections go with them. The bar title is the fixed English word from the
// layout, not a language text.
void PlayerMenus::build(MenuTexts texts)
{
    m_texts = std::move(texts);
    m_menus.clear();
    for (auto const& definition : menu_layout()) {
        auto menu = std::make_unique<QMenu>();
        menu->setTitle(QString::fromUtf8(definition.title.data(), static_cast<int>(definition.title.size())));
        fill(*menu, definition.items);
        // The menu itself is the connection's context, so the slot is dropped when the menu is
        // destroyed. A top-level menu holds no list, so only its marks are refreshed.
        QObject::connect(
            menu.get(), &QMenu::aboutToShow, menu.get(), [this, shown = menu.get()] { refresh_marks(*shown); });
        m_menus.push_back(std::move(menu));
    }
}

// An out-of-range index, such as -1 from menu_of_button, gives nullptr.
QMenu* PlayerMenus::menu(int index) const
{
    return index >= 0 && index < static_cast<int>(m_menus.size()) ? m_menus[static_cast<std::size_t>(index)].get()
                                                                  : nullptr;
}

// The trace slot is connected after build's refresh_marks connection, so Qt calls it second and it
// sees the refreshed enabled states. Being single-shot, it fires for this show only and does not
// pile up over repeated calls.
void PlayerMenus::popup(int index, QPoint screen_point)
{
    auto* shown = menu(index);
    if (!shown)
        return;
    // The menu's texts as shown (a disabled item in brackets), for the debug trace.
    QObject::connect(
        shown, &QMenu::aboutToShow, shown,
        [shown] {
            QStringList items;
            for (auto* action : shown->actions())
                if (!action->isSeparator())
                    items << (action->isEnabled() ? action->text() : "(" + action->text() + ")");
            common::trace("menu shown %s: %s\r\n", shown->title().toUtf8().constData(),
                items.join(QLatin1Char('|')).toUtf8().constData());
        },
        Qt::SingleShotConnection);
    // exec runs a nested event loop until the menu closes. A counter rather than a flag keeps
    // is_open true until the outermost exec has returned.
    ++m_open;
    shown->exec(screen_point);
    --m_open;
}

bool PlayerMenus::is_open() const
{
    return m_open > 0;
}

// Maps a command from the last skin listing back to its name. A command outside that listing, for
// example one left over from before a relisting that found fewer packages, gives an empty string.
std::string PlayerMenus::skin_name(unsigned command) const
{
    return in_range(command, CommandSkinFirst, m_skins.size()) ? m_skins[command - CommandSkinFirst] : std::string();
}

// Same mapping for the language listing; nullopt outside it.
std::optional<std::uint32_t> PlayerMenus::language(unsigned command) const
{
    if (!in_range(command, CommandLanguageFirst, m_languages.size()))
        return std::nullopt;
    return m_languages[command - CommandLanguageFirst].identifier;
}

// A pop-up that lists files is filled anew each time it opens; every pop-up asks for its marks
// then.
void PlayerMenus::fill(QMenu& menu, std::vector<MenuItem> const& items)
{
    for (auto const& item : items) {
        switch (item.kind) {
        case ItemKind::Command:
            // The text comes from the current language; platform::to_qstring converts it from the
            // code page held by MenuTexts.
            add_command(menu, item.number, platform::to_qstring(m_texts.text(item.section, item.number)), item.mark);
            break;
        case ItemKind::Separator:
            menu.addSeparator();
            break;
        case ItemKind::Popup: {
            // The pop-up's action stores the title's number as data. refresh_marks still skips it,
            // because it has a menu.
            auto* sub = menu.addMenu(platform::to_qstring(m_texts.text(item.section, item.number)));
            sub->menuAction()->setData(item.number);
            fill(*sub, item.items);
            bool const listing = holds_a_list(item.items);
            // item is a reference into the static layout returned by menu_layout, which lives
            // until exit, so capturing it by reference outlives the pop-up.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub, listing, &item] {
                if (listing) {
                    // clear removes the actions but not the QActionGroup children. The old groups
                    // are deleted so the refilled Radio items get a fresh group in add_command.
                    // The whole pop-up is rebuilt, fixed items included, and the fill functions
                    // reset m_skins or m_languages to this new listing.
                    sub->clear();
                    qDeleteAll(sub->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
                    fill(*sub, item.items);
                }
                refresh_marks(*sub);
            });
            break;
        }
        case ItemKind::SkinList:
            fill_skins(menu);
            break;
        case ItemKind::ThemeList:
            fill_themes(menu);
            break;
        case ItemKind::LanguageList:
            fill_languages(menu);
            break;
        }
    }
}

// Commands are numbered by position: the first package gets CommandSkinFirst. "Dark.velmora" is
// stored as "Dark" by cutting off the extension's length. The listing stops at max_listed_skins.
void PlayerMenus::fill_skins(QMenu& menu)
{
    m_skins.clear();
    for (auto const& file : skin::list_skin_packages(m_sources.program_directory)) {
        if (m_skins.size() == max_listed_skins)
            break;
        m_skins.push_back(file.substr(0, file.size() - skin::skin_extension.size()));
        add_command(menu, CommandSkinFirst + static_cast<unsigned>(m_skins.size() - 1),
            shown_as_written(m_skins.back()), Mark::Radio);
    }
}

void PlayerMenus::fill_themes(QMenu& menu)
{
    // The theme file is loaded again on every show, so edits to it appear the next time the pop-up
    // opens.
    auto const theme_file = common::ProfileFile::load(m_sources.program_directory / skin::theme_file_name);
    bool const english = m_texts.english_theme_names();
    for (auto const& theme : skin::predefined_themes(theme_file))
        add_command(menu, static_cast<unsigned>(theme.number),
            shown_as_written(english ? theme.english_name : theme.korean_name), Mark::Radio);
}

// Truncating to max_listed_languages keeps CommandLanguageFirst + index within the range reserved
// for languages.
void PlayerMenus::fill_languages(QMenu& menu)
{
    m_languages = common::installed_languages(m_sources.program_directory);
    if (m_languages.size() > max_listed_languages)
        m_languages.resize(max_listed_languages);
    for (std::size_t index = 0; index < m_languages.size(); ++index)
        add_command(menu, CommandLanguageFirst + static_cast<unsigned>(index),
            shown_as_written(m_languages[index].display_name), Mark::Radio);
}

// Any mark makes the action checkable. Radio actions in the same menu join the one QActionGroup
// among its direct children, which is exclusive by default in Qt, so checking one unchecks the
// others. The window handle is copied into the slot, which therefore does not depend on this
// object.
QAction* PlayerMenus::add_command(QMenu& menu, unsigned command, QString const& text, Mark mark)
{
    auto* action = menu.addAction(text);
    action->setData(command);
    if (mark != Mark::None)
        action->setCheckable(true);
    if (mark == Mark::Radio) {
        auto* group = menu.findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
        if (!group)
            group = new QActionGroup(&menu);
        group->addAction(action);
    }
    platform::WindowHandle const window = m_sources.window;
    QObject::connect(action, &QAction::triggered, action,
        [window, command] { platform::post_message(window, messages::Command, command); });
    return action;
}

// The current skin, theme and language are read once per show. A missing callback gives an empty
// skin, theme_none or language 0, so nothing in that list is checked.
void PlayerMenus::refresh_marks(QMenu& menu) const
{
    std::string const skin = m_sources.current_skin ? m_sources.current_skin() : std::string();
    int const theme = m_sources.current_theme ? m_sources.current_theme() : skin::theme_none;
    std::uint32_t const language = m_sources.current_language ? m_sources.current_language() : 0;
    for (auto* action : menu.actions()) {
        // Separators, sub-menu actions and actions without a command number have no state to
        // refresh.
        if (action->isSeparator() || action->menu() || !action->data().isValid())
            continue;
        unsigned const command = action->data().toUInt();
        if (in_range(command, CommandSkinFirst, m_skins.size())) {
            // The listing holds names without the extension, so the extension is added back before
            // comparing with the current package's file name.
            action->setChecked(m_skins[command - CommandSkinFirst] + std::string(skin::skin_extension) == skin);
        } else if (in_range(command, CommandLanguageFirst, m_languages.size())) {
            action->setChecked(m_languages[command - CommandLanguageFirst].identifier == language);
        } else if (command == ColorThemeOriginal
            || (command >= ColorThemeUser && command <= ColorThemeLastPredefined)) {
            // A negative theme, meaning none, checks the skin's own colours. Otherwise only the
            // item whose number equals current_theme is checked: 5702 checks the user theme.
            action->setChecked(command == ColorThemeOriginal ? theme < 0 : static_cast<int>(command) == theme);
        } else {
            // Only ordinary commands reach this branch, so list entries and theme items are never
            // disabled. An item is checked only when the checked callback exists and returns true;
            // it stays enabled when there is no enabled callback.
            if (action->isCheckable())
                action->setChecked(m_sources.checked && m_sources.checked(command));
            action->setEnabled(!m_sources.enabled || m_sources.enabled(command));
        }
    }
}

} // namespace velmora::menus
