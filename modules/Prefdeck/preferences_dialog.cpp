/*
 * Builds the preferences dialog from a fixed list of seven pages. Each page loads its fields from
 * the shared settings record when the dialog is built, and a list on the left switches a stacked
 * widget to the chosen page. Only OK writes back: accept() has every page store into that same
 * record and then closes. Cancel goes through the plain reject and stores nothing.
 */
#include "modules/Prefdeck/preferences_dialog.h"

#include "modules/Prefdeck/pages.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora::prefdeck {

PreferencesDialog::PreferencesDialog(settings::Settings& record, binding::LanguageHolder const* holder, QWidget* parent)
    : QDialog(parent)
    , m_record(record)
{
    setObjectName("Preferences");
    setWindowTitle("Velmora");
    // One text source is shared by all pages. It reads from the language holder when there is one,
    // and each page takes its titles and labels from it once, in its constructor.
    PageTexts const text(holder);
    m_pages = { new GeneralPage(text), new PlayListPage(text), new FontsPage(text), new DesktopLyricPage(text),
        new HotKeysPage(text), new TrayPage(text), new ServicePage(text) };

    auto* list = new QListWidget(this);
    list->setObjectName("pages");
    auto* stack = new QStackedWidget(this);
    for (auto* page : m_pages) {
        // Pages are filled before they are shown, so the dialog opens with the record's values.
        // List row i and stack index i name the same page because both are appended in this one
        // loop.
        page->load(record);
        list->addItem(page->title());
        stack->addWidget(page);
    }
    list->setFixedWidth(list->sizeHintForColumn(0) + 24);
    connect(list, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
    list->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(list);
    body->addWidget(stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
}

void PreferencesDialog::accept()
{
    // Every page stores before the dialog closes, including pages the user never opened.
    for (auto const* page : m_pages)
        page->store(m_record);
    QDialog::accept();
}

} // namespace velmora::prefdeck
