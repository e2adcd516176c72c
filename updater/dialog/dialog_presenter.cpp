/*
 * Gives the updater a Qt front end. Notices become message boxes unless there is no application or
 * the platform has no screen to click on. Each update runs in a modal progress dialog, and a
 * QApplication is created only when the process has none.
 */
#include "updater/dialog/dialog_presenter.h"

#include "updater/dialog/update_progress_dialog.h"

#include <QApplication>
#include <QMessageBox>

namespace velmora::updater {

namespace {

// QApplication keeps references to argc and argv, so they live in static storage that outlasts the
// presenter's application.
int application_argc = 1;
char application_name[] = "Refitter";
char* application_argv[] = { application_name, nullptr };

bool nobody_can_answer()
{
    auto const platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

} // namespace

void DialogNotice::show_message(std::string_view text)
{
    if (!QApplication::instance() || nobody_can_answer()) {
        ConsoleNotice().show_message(text);
        return;
    }
    QMessageBox box(
        QMessageBox::Information, "Velmora", QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    box.exec();
}

DialogPresenter::DialogPresenter(UserNotice* notice)
    : m_notice(notice)
{
    if (!QApplication::instance())
        m_application = std::make_unique<QApplication>(application_argc, application_argv);
}

DialogPresenter::~DialogPresenter() = default;

RunEnding DialogPresenter::present(UpdateRun& run)
{
    UpdateProgressDialog dialog(run);
    return dialog.run_modal();
}

} // namespace velmora::updater
