/*
 * Shows modal Qt dialogs to callers that use desktop conventions: code-page strings, owner window
 * handles, style bit sets and numeric results. message_box splits the style bits into a button
 * set, an icon, a default button and a topmost flag, then maps the clicked button back to a
 * MessageBoxResult. open_file_dialog prepares its filter and start folder with qt_name_filter and
 * existing_folder. Both resolve the owner to a parent widget through the current QtBackend.
 */
#include "platform/gui/dialogs.h"

#include "common/codepage.h"
#include "platform/gui/code_page_text.h"
#include "platform/gui/native_window.h"
#include "platform/gui/qt_backend.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

namespace velmora::platform {
namespace {

// With no current backend the dialog gets a null parent and opens as a top-level window.
QWidget* parent_of(WindowHandle owner)
{
    auto* backend = QtBackend::current();
    return backend ? backend->native_window(owner) : nullptr;
}

// The pairs are in the order the buttons are added, and the default-button index in message_box
// relies on that order. An unknown set falls back to a lone OK.
std::vector<std::pair<QMessageBox::StandardButton, MessageBoxResult>> buttons_of(unsigned style)
{
    switch (style & 0xF) {
    case MbOkCancel:
        return { { QMessageBox::Ok, IdOk }, { QMessageBox::Cancel, IdCancel } };
    case MbAbortRetryIgnore:
        return { { QMessageBox::Abort, IdAbort }, { QMessageBox::Retry, IdRetry }, { QMessageBox::Ignore, IdIgnore } };
    case MbYesNoCancel:
        return { { QMessageBox::Yes, IdYes }, { QMessageBox::No, IdNo }, { QMessageBox::Cancel, IdCancel } };
    case MbYesNo:
        return { { QMessageBox::Yes, IdYes }, { QMessageBox::No, IdNo } };
    case MbRetryCancel:
        return { { QMessageBox::Retry, IdRetry }, { QMessageBox::Cancel, IdCancel } };
    default:
        return { { QMessageBox::Ok, IdOk } };
    }
}

QMessageBox::Icon icon_of(unsigned style)
{
    switch (style & 0xF0) {
    case MbIconError:
        return QMessageBox::Critical;
    case MbIconQuestion:
        return QMessageBox::Question;
    case MbIconWarning:
        return QMessageBox::Warning;
    case MbIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int message_box(WindowHandle owner, std::string_view text, std::string_view caption, unsigned style)
{
    // The box lives on the heap behind a guard: when its owner window is destroyed while the
    // box is open (a handler of a pumped message may do that), Qt deletes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(
        icon_of(style), to_qstring(caption), to_qstring(text), QMessageBox::NoButton, parent_of(owner));
    auto buttons = buttons_of(style);
    std::vector<QAbstractButton*> made;
    for (auto [button, result] : buttons)
        made.push_back(box->addButton(button));
    // MbYesNoCancel | MbDefaultButton2 makes No the default. Button 3 is tested first, so it wins
    // when both flags are set. An index past the set leaves Qt's own default.
    std::size_t default_index = (style & MbDefaultButton3) ? 2 : (style & MbDefaultButton2) ? 1 : 0;
    if (default_index < made.size())
        box->setDefaultButton(static_cast<QPushButton*>(made[default_index]));
    if (style & MbTopmost)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing the box answers what Escape would: Cancel when there is one, OK for a lone OK.
    bool has_cancel = std::ranges::any_of(buttons, [](auto const& pair) { return pair.second == IdCancel; });
    // Without Cancel this is the first button's result, e.g. IdYes for MbYesNo. It is also what a
    // box destroyed during exec() returns.
    int const closed_result = has_cancel ? IdCancel : buttons.front().second;
    if (has_cancel)
        box->setEscapeButton(QMessageBox::Cancel);
    else if (buttons.size() == 1)
        box->setEscapeButton(made.front());
    box->exec();
    // A null guard means the box went with its owner, so none of its members may be used.
    if (box.isNull())
        return closed_result;
    auto* clicked = box->clickedButton();
    int result = closed_result;
    for (std::size_t i = 0; i < made.size(); ++i)
        if (made[i] == clicked)
            result = buttons[i].second;
    // The box was created with new and a parent, so without this it would stay alive until its
    // owner is destroyed.
    delete box.data();
    return result;
}

std::string qt_name_filter(std::string_view filter)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= filter.size()) {
        auto bar = filter.find('|', start);
        parts.emplace_back(filter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    std::string result;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        // Qt separates patterns with spaces and matches every file with a bare '*'.
        if (patterns == "*.*")
            patterns = "*";
        // The description usually repeats the patterns; Qt wants them in one set of brackets.
        std::string description = parts[i].substr(0, parts[i].find(" ("));
        if (!result.empty())
            result += ";;";
        result += description + " (" + patterns + ")";
    }
    return result;
}

std::string existing_folder(std::string_view folder)
{
    // Given a folder that does not exist, a file dialog would put its last name into the
    // file-name field as if it were a file to choose ("Music").
    std::error_code error;
    std::filesystem::path path(common::to_utf8(folder));
    // Climbs one parent at a time. The self-parent test stops at the root, whose parent_path() is
    // itself. Errors of is_directory land in the error_code and read as false instead of throwing.
    while (!path.empty() && !std::filesystem::is_directory(path, error)) {
        if (path == path.parent_path())
            break;
        path = path.parent_path();
    }
    // Reached when no folder along the path exists, including for an empty input.
    if (path.empty() || !std::filesystem::is_directory(path, error))
        path = QDir::homePath().toStdString();
    return common::from_utf8(path.string());
}

std::vector<std::string> open_file_dialog(WindowHandle owner, OpenFileOptions const& options)
{
    QFileDialog dialog(parent_of(owner), to_qstring(options.title), to_qstring(existing_folder(options.folder)),
        to_qstring(qt_name_filter(options.filter)));
    dialog.setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    int const accepted = dialog.exec();
    std::vector<std::string> chosen;
    // Cancelling, or any other end but Accepted, gives an empty list.
    if (accepted != QDialog::Accepted)
        return chosen;
    // Qt's paths are UTF-8, so each is converted to the active code page for the caller.
    for (auto const& file : dialog.selectedFiles())
        chosen.push_back(common::from_utf8(file.toStdString()));
    return chosen;
}

} // namespace velmora::platform
