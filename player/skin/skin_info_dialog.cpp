/*
 * Builds a dialog that shows the skin's descriptive texts as rows of a form, with the title,
 * labels and button text taken from the language table by fixed indices. show_skin_information
 * creates the dialog on the stack over the owner's native widget and blocks until it is closed.
 */
#include "player/skin/skin_info_dialog.h"

#include "platform/gui/code_page_text.h"
#include "platform/gui/window_ops.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::skin {

SkinInfoDialog::SkinInfoDialog(QWidget* parent, SkinInfo const& info, common::LanguageTable const& texts)
    : QDialog(parent)
{
    auto text = [&](int index) { return platform::to_qstring(texts.text(index)); };
    setWindowTitle(text(TextSkinInfoTitle));
    // Widgets created with new here are owned through Qt's parent chain, the form by the group and
    // the group by the dialog's layout, so they are deleted with the dialog.
    auto* group = new QGroupBox(text(TextSkinInfoGroup));
    auto* form = new QFormLayout(group);
    auto add = [&](int label, std::string const& value) {
        auto* shown = new QLabel(platform::to_qstring(value));
        shown->setTextFormat(Qt::PlainText); // a skin's texts are never markup
        // Values can be selected so that the user can copy an e-mail address or home page.
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setWordWrap(true);
        form->addRow(text(label), shown);
    };
    // Only these six fields are shown; char_image and screenshot are not.
    add(TextSkinInfoName, info.name);
    add(TextSkinInfoVersion, info.version);
    add(TextSkinInfoAuthor, info.author);
    add(TextSkinInfoEmail, info.email);
    add(TextSkinInfoHome, info.homepage);
    add(TextSkinInfoComment, info.comment);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(text(TextSkinInfoOk));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void show_skin_information(platform::WindowHandle owner, SkinInfo const& info, common::LanguageTable const& texts)
{
    // exec blocks until OK or close, and the dialog is destroyed when this function returns.
    SkinInfoDialog dialog(platform::native_widget(owner), info, texts);
    dialog.exec();
}

} // namespace velmora::skin
