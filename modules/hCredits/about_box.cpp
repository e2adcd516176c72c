/*
 * Builds the about dialog: a window whose title and three tab titles come from the given language
 * table by index, while the tab contents are fixed English HTML. The first tab describes the
 * player, the second sets its version beside Qt's run-time and build versions, and the third
 * tabulates library_credits(). Each page helper returns a new parentless widget, which addTab
 * reparents into the tab widget. The layout made on the dialog takes the tabs and the Close button
 * box, so the dialog deletes them all. The Close button rejects the dialog.
 */
#include "modules/hCredits/about_box.h"

#include "platform/gui/code_page_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtGlobal>

namespace velmora::credits {

namespace {

// These are positions in the LanguageTable given to the constructor, looked up through the text()
// lambda, so each value must match the table's numbering.
enum AboutText : int {
    TextAboutName = 23,
    TextAboutGeneral = 24,
    TextAboutVersion = 25,
    TextAboutLicence = 27,
};

// The version is HTML-escaped before entering the rich-text label, so a "<" or "&" in it shows as
// written; an empty version leaves just "Velmora " in the heading.
QWidget* general_page(std::string const& version)
{
    auto* label = new QLabel(QStringLiteral("<h2>Velmora %1</h2>"
                                            "<p>A skinned music player whose heart is synchronized lyrics.</p>"
                                            "<p>Lyrics in step with the music, from the song itself or from the "
                                            "lyrics service; skins, colour themes and plug-in panels.</p>")
                                 .arg(QString::fromStdString(version).toHtmlEscaped()));
    // Word wrap keeps the paragraphs within the tab's width instead of stretching the dialog to
    // one long line.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setMargin(12);
    return label;
}

QWidget* version_page(std::string const& version)
{
    // qVersion() is the Qt library loaded at run time and QT_VERSION_STR the headers compiled
    // against, so the two differ when the program runs on another Qt than it was built with. The
    // three-argument arg fills %1 to %3 in one pass, so a "%2" inside the version text is not
    // substituted again.
    auto* label = new QLabel(QStringLiteral("<table cellpadding=3>"
                                            "<tr><td>Velmora</td><td>%1</td></tr>"
                                            "<tr><td>Qt</td><td>%2 (built with %3)</td></tr>"
                                            "</table>")
                                 .arg(QString::fromStdString(version).toHtmlEscaped(), QString::fromLatin1(qVersion()),
                                     QStringLiteral(QT_VERSION_STR)));
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setMargin(12);
    return label;
}

// One table row per entry, in library_credits() order; a QTextBrowser rather than a label so the
// list scrolls when it is taller than the tab.
QWidget* licence_page()
{
    QString rows;
    for (auto const& library : library_credits())
        rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>%3</td></tr>")
                    .arg(QString::fromUtf8(library.name), QString::fromUtf8(library.licence),
                        QString::fromUtf8(library.use));
    auto* view = new QTextBrowser;
    // With link opening off, clicking an anchor does not navigate the browser away from the table.
    view->setOpenLinks(false);
    view->setHtml(QStringLiteral("<table cellpadding=3>%1</table>").arg(rows));
    return view;
}

} // namespace

std::vector<LibraryCredit> const& library_credits()
{
    // A function-local static, built once on first call, so the returned reference stays valid for
    // the program's life; the fields point at string literals, which have static storage.
    static std::vector<LibraryCredit> const credits {
        { "Qt 6", "LGPL-3.0", "windows, painting, dialogs, the tray icon and D-Bus" },
        { "libmpg123", "LGPL-2.1", "MP1, MP2 and MP3 decoding" },
        { "libvorbis", "BSD-3-Clause", "Ogg Vorbis decoding" },
        { "libsndfile", "LGPL-2.1", "WAV and AIFF decoding" },
        { "FFmpeg", "LGPL-2.1-or-later", "WMA files and internet radio" },
        { "ALSA library", "LGPL-2.1", "sound output" },
        { "FFTW 3", "GPL-2.0-or-later", "the spectrum" },
        { "libcdio-paranoia", "GPL-3.0-or-later", "audio CD tracks" },
        { "libcurl", "curl (MIT-style)", "HTTP requests" },
        { "pugixml", "MIT", "skin descriptions and update manifests" },
        { "TagLib", "LGPL-2.1 or MPL-1.1", "tags and lyrics stored in audio files" },
        { "libzip", "BSD-3-Clause", "skin packages" },
        { "SQLite", "public domain", "the lyrics service lyricsd" },
        { "cpp-httplib", "MIT", "the lyrics service lyricsd" },
        { "Nanum fonts", "SIL OFL 1.1", "the default Korean faces" },
    };
    return credits;
}

AboutBox::AboutBox(QWidget* parent, common::LanguageTable const& texts, std::string const& version)
    : QDialog(parent)
{
    // The lambda holds texts by reference but is used only inside the constructor, so the table
    // need not outlive the dialog.
    auto text = [&](int index) { return platform::to_qstring(texts.text(index)); };
    setWindowTitle(text(TextAboutName));
    auto* tabs = new QTabWidget;
    tabs->addTab(general_page(version), text(TextAboutGeneral));
    tabs->addTab(version_page(version), text(TextAboutVersion));
    tabs->addTab(licence_page(), text(TextAboutLicence));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role, so rejected fires; routing it to reject() ends exec() the same
    // way Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Constructing the layout with this installs it on the dialog, which then owns the widgets
    // added to it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // Only the starting size; the user can still resize the dialog.
    resize(520, 380);
}

} // namespace velmora::credits
