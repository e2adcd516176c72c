// A player started hidden in the tray asks once whether to play ("traynotinevershow" puts the
// question away for good; "playonstart" remembers the answer and plays without asking then).

#include "common/messages.h"
#include "platform/gui/code_page_text.h"
#include "player/app/player_frame.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace velmora::app {

void PlayerFrame::ask_tray_start()
{
    if (m_settings.tray_notice_off) {
        if (m_settings.play_on_start)
            command(messages::CommandPlay);
        return;
    }
    auto text = [this](int index) { return platform::to_qstring(m_texts.text(index)); };
    QMessageBox box(QMessageBox::Question, text(TextTrayStartTitle), text(TextTrayStartQuestion));
    box.setWindowIcon(program_icon());
    auto* yes = box.addButton(text(TextTrayStartYes), QMessageBox::YesRole);
    box.addButton(text(TextTrayStartNo), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    auto* never = new QCheckBox(text(TextTrayStartNeverAsk));
    box.setCheckBox(never);
    box.exec();
    if (m_exiting || m_main_destroyed)
        return;
    bool const play = box.clickedButton() == yes;
    m_settings.play_on_start = play;
    m_settings.tray_notice_off = never->isChecked();
    m_files.info.write_int("MAIN", "playonstart", play ? 1 : 0);
    m_files.info.write_int("MAIN", "traynotinevershow", m_settings.tray_notice_off ? 1 : 0);
    m_files.info.save();
    if (play)
        command(messages::CommandPlay);
}

} // namespace velmora::app
