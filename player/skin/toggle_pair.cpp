/*
 * Pairs PLAY and PAUSE when they share a position and keeps only the one matching the playing
 * state shown there.
 */
#include "player/skin/toggle_pair.h"

namespace velmora::skin {

void TogglePair::setup(SkinControlList& list, std::optional<bool> pause_was_visible)
{
    m_play = list.find("PLAY");
    m_pause = list.find("PAUSE");
    // A missing control or differing positions clears both pointers, so is_pair is false and
    // show_for only records the state.
    if (!m_play || !m_pause || m_play->xpos != m_pause->xpos || m_play->ypos != m_pause->ypos) {
        m_play = m_pause = nullptr;
        return;
    }
    m_position = { m_play->xpos, m_play->ypos };
    show_for(pause_was_visible.value_or(false));
}

void TogglePair::show_for(bool playing)
{
    m_pause_visible = playing;
    if (!is_pair())
        return;
    SkinControl* shown = playing ? m_pause : m_play;
    SkinControl* hidden = playing ? m_play : m_pause;
    shown->move_to(m_position.x, m_position.y);
    hidden->hide();
}

} // namespace velmora::skin
