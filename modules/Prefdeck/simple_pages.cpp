// The pages that show plain fields of the settings record: general, play list, desktop lyric,
// tray and start-up, lyrics service. Each widget is named after its Info.ini key.

#include "common/language.h"
#include "modules/Prefdeck/pages.h"
#include "platform/gui/code_page_text.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora::prefdeck {

namespace {

using settings::Settings;

// Language texts of the pages.
enum Text : int {
    // These are indices into the language table that PageTexts looks up; the pages use them as
    // keys rather than the texts themselves.
    TransparencyTitle = 28,
    TransparencyMiniLyric = 29,
    TransparencyNotify = 30,
    GeneralTitle = 57,
    GeneralGroup = 58,
    AlwaysTop = 59,
    TrayOnMinimize = 60,
    NotifyOnSongChange = 62,
    PlayerTitle = 64,
    PlayListGroup = 65,
    SongTitle = 66,
    SongTitleTag = 67,
    SongTitleFile = 68,
    Shuffle = 69,
    ShuffleSameChance = 70,
    ShuffleExclusion = 71,
    FileExecute = 72,
    FileExecuteAdd = 73,
    FileExecutePlay = 74,
    DeskLyricTitle = 75,
    DeskLyricGroup = 76,
    DeskLyricArrange = 77,
    DeskLyricDistance = 78,
    DeskLyricSecondLine = 79,
    DeskLyricLeft = 80,
    DeskLyricRight = 81,
    DeskLyricDistanceRange = 82,
    DeskLyricPositionRange = 83,
};

// The key becomes only the object name. The label comes from the caller, and the tie to a record
// field is made separately with m_fields.bind.
QCheckBox* check(QString const& text, char const* key, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(key);
    return box;
}

// Qt keeps any value set on a QSpinBox within [minimum, maximum], so a record value outside the
// range is shown clamped.
QSpinBox* spin(char const* key, int minimum, int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(key);
    box->setRange(minimum, maximum);
    return box;
}

// Opacity runs from 0 to 255, the range of an 8-bit alpha; both transparency fields on these pages
// use this slider.
QSlider* opacity_slider(char const* key, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(key);
    slider->setRange(0, 255);
    return slider;
}

// A group of radio buttons, each standing for a value; the group is named after the key.
QButtonGroup* choice(QGroupBox* box, char const* key, std::initializer_list<std::pair<QString, int>> options)
{
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(key);
    // Each button's id in the group is its value, so the group's checked id is the value bound to
    // the record. For example, key "arrange" with value 1 gives a button named "arrange-1".
    for (auto const& [text, value] : options) {
        auto* button = new QRadioButton(text, box);
        button->setObjectName(QString("%1-%2").arg(key).arg(value));
        layout->addWidget(button);
        group->addButton(button, value);
    }
    return group;
}

} // namespace

// Texts come from the holder's loaded table through platform::to_qstring when there is one. With a
// null holder or no table yet, they come from the built-in default text of the same index, decoded
// as UTF-8.
QString PageTexts::operator()(int index) const
{
    if (m_holder && m_holder->texts)
        return platform::to_qstring(m_holder->texts->text(index));
    auto const text = common::LanguageTable::default_text(index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One group holds five fields: three check boxes, the notification opacity slider and the playback
// buffer. Each widget is bound to its record field after layout, so loading and storing both go
// through m_fields.
GeneralPage::GeneralPage(PageTexts const& text)
    : m_title(text(GeneralTitle))
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(text(GeneralGroup), this);
    auto* form = new QFormLayout(group);
    auto* always_top = check(text(AlwaysTop), "alwaystop", group);
    auto* tray = check(text(TrayOnMinimize), "traymode", group);
    auto* notify = check(text(NotifyOnSongChange), "notifywnd", group);
    auto* notify_opacity = opacity_slider("nofitytrans", group);
    // The buffer's floor is the record's own minimum, Settings::min_buffer_ms; the ceiling is one
    // minute, stepped by half a second.
    auto* buffer = spin("buff", Settings::min_buffer_ms, 60'000, group);
    buffer->setSingleStep(500);
    buffer->setSuffix(" ms");
    form->addRow(always_top);
    form->addRow(tray);
    form->addRow(notify);
    form->addRow(text(TransparencyTitle) + " (" + text(TransparencyNotify) + ")", notify_opacity);
    form->addRow("Playback buffer", buffer);
    layout->addWidget(group);
    layout->addStretch();
    m_fields.bind(always_top, &Settings::always_on_top);
    m_fields.bind(tray, &Settings::tray_on_minimize);
    m_fields.bind(notify, &Settings::notification);
    m_fields.bind(notify_opacity, &Settings::notification_transparency);
    m_fields.bind(buffer, &Settings::buffer_ms);
}

// Three radio groups, each of whose values 0 or 1 is what the record field takes. For example,
// picking the file-name button in the title box stores 1 into playlist_mode.
PlayListPage::PlayListPage(PageTexts const& text)
    : m_title(text(PlayerTitle))
{
    auto* layout = new QVBoxLayout(this);
    auto* titles = new QGroupBox(text(PlayListGroup) + " - " + text(SongTitle), this);
    auto* shuffle = new QGroupBox(text(Shuffle), this);
    auto* execute = new QGroupBox(text(FileExecute), this);
    m_fields.bind(choice(titles, "playlistmode", { { text(SongTitleTag), 0 }, { text(SongTitleFile), 1 } }),
        &Settings::playlist_mode);
    m_fields.bind(choice(shuffle, "playshufflemode", { { text(ShuffleExclusion), 0 }, { text(ShuffleSameChance), 1 } }),
        &Settings::shuffle_mode);
    m_fields.bind(choice(execute, "filexecutemode", { { text(FileExecutePlay), 0 }, { text(FileExecuteAdd), 1 } }),
        &Settings::file_execute_mode);
    layout->addWidget(titles);
    layout->addWidget(shuffle);
    layout->addWidget(execute);
    layout->addStretch();
}

DesktopLyricPage::DesktopLyricPage(PageTexts const& text)
    : m_title(text(DeskLyricTitle))
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(text(DeskLyricGroup), this);
    auto* form = new QFormLayout(group);
    auto* shown = check("Show the desktop lyric", "showminilyric", group);
    // The arrangement box is nested in the form; choice() later gives it its own layout and radio
    // buttons.
    auto* arrange = new QGroupBox(text(DeskLyricArrange), group);
    auto* distance = spin("ydis", 2, 30, group);
    // The range texts appear only as tooltips; the spin boxes themselves enforce 2 to 30 and 0 to
    // 150.
    distance->setToolTip(text(DeskLyricDistanceRange));
    auto* second_line = spin("ypos", 0, 150, group);
    second_line->setToolTip(text(DeskLyricPositionRange));
    auto* opacity = opacity_slider("minilyrictrans", group);
    form->addRow(shown);
    form->addRow(arrange);
    form->addRow(text(DeskLyricDistance), distance);
    form->addRow(text(DeskLyricSecondLine), second_line);
    form->addRow(text(TransparencyTitle) + " (" + text(TransparencyMiniLyric) + ")", opacity);
    layout->addWidget(group);
    layout->addStretch();
    m_fields.bind(shown, &Settings::mini_lyric);
    m_fields.bind(choice(arrange, "arrange", { { text(DeskLyricLeft), 0 }, { text(DeskLyricRight), 1 } }),
        &Settings::lyric_arrangement);
    m_fields.bind(distance, &Settings::lyric_spacing);
    m_fields.bind(second_line, &Settings::lyric_position);
    m_fields.bind(opacity, &Settings::mini_lyric_transparency);
}

// This page takes no language texts: its title and labels are fixed English strings, and so are
// the service page's.
TrayPage::TrayPage(PageTexts const&)
    : m_title("Tray and start-up")
{
    auto* layout = new QVBoxLayout(this);
    auto* hidden = check("Hide the player in the tray", "hidemode", this);
    auto* play = check("Play when started from the tray", "playonstart", this);
    auto* never_ask = check("Never ask whether to play when started hidden", "traynotinevershow", this);
    auto* tray_lyric = check("Show the tray lyric bar", "traylyric", this);
    for (auto* box : { hidden, play, never_ask, tray_lyric })
        layout->addWidget(box);
    layout->addStretch();
    m_fields.bind(hidden, &Settings::hidden);
    m_fields.bind(play, &Settings::play_on_start);
    m_fields.bind(never_ask, &Settings::tray_notice_off);
    m_fields.bind(tray_lyric, &Settings::tray_lyric);
}

ServicePage::ServicePage(PageTexts const&)
    : m_title("Lyrics service")
{
    auto* layout = new QFormLayout(this);
    auto* host = new QLineEdit(this);
    host->setObjectName("host");
    host->setPlaceholderText("the installation's service");
    layout->addRow("Lyrics service host", host);
    // This is a single free-text field; while the host is empty, the placeholder is shown instead.
    m_fields.bind(host, &Settings::lyrics_host);
}

} // namespace velmora::prefdeck
