/*
 * Drives the staged start-up from the frame's timer messages and calls the StartUpSteps one at a
 * time. Each one-off timer kills itself before its step so it runs once, while the panel timer
 * keeps ticking and advances m_step.
 */
#include "player/app/start_up_sequence.h"

#include "common/messages.h"
#include "player/binding/panel_contract.h"

namespace velmora::app {

using namespace messages;

void StartUpSequence::begin()
{
    platform::set_timer(m_window, TimerStartUpMenus);
}

bool StartUpSequence::handle_timer(unsigned timer)
{
    switch (timer) {
    case TimerStartUpMenus:
        // Killed before the step so the host is made once; the panel timer then takes over.
        platform::kill_timer(m_window, TimerStartUpMenus);
        m_steps.make_panel_host();
        platform::set_timer(m_window, TimerStartUpPanels);
        return true;
    case TimerStartUpPanels:
        run_step();
        return true;
    case TimerStartUpNotice:
        platform::kill_timer(m_window, TimerStartUpNotice);
        m_steps.request_event_notices();
        return true;
    case TimerStartUpFinished:
        platform::kill_timer(m_window, TimerStartUpFinished);
        // The flag is set before the callback, so finished() is already true when the frame
        // carries out a waiting exit.
        m_finished = true;
        m_steps.start_up_finished();
        return true;
    default:
        return false;
    }
}

void StartUpSequence::run_step()
{
    // The post-increment means the ticks see 0, 1, 2 and 3 in turn, so the fourth tick of the
    // panel timer runs the last step.
    switch (m_step++) {
    case 0:
        m_steps.load_panel(binding::play_list_panel);
        break;
    case 1:
        m_steps.load_panel(binding::equalizer_panel);
        break;
    case 2:
        m_steps.load_panel(binding::media_library_panel);
        m_steps.finish_panels();
        break;
    case last_step_number:
        platform::kill_timer(m_window, TimerStartUpPanels);
        m_steps.last_step();
        platform::set_timer(m_window, TimerStartUpFinished);
        platform::set_timer(m_window, TimerStartUpNotice);
        break;
    // Any step past the last stops the panel timer and lets the frame report it.
    default:
        platform::kill_timer(m_window, TimerStartUpPanels);
        m_steps.step_out_of_range();
        break;
    }
}

} // namespace velmora::app
