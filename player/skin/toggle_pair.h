#pragma once
// PLAY and PAUSE at the same position form a pair: only one of them stands there, the other
// waits at the hidden position. At different positions they are two ordinary buttons.

#include "player/skin/skin_control.h"

#include <optional>

namespace velmora::skin {

class TogglePair {
public:
    // Finds the pair in the list. pause_was_visible carries the visibility over from the
    // previous skin (while the player runs): the control that was visible stays visible.
    void setup(SkinControlList&, std::optional<bool> pause_was_visible = std::nullopt);

    bool is_pair() const { return m_play && m_pause; }
    platform::Point position() const { return m_position; }
    // PAUSE stands (or, before the pair is found, was last asked to stand) at the position.
    bool pause_visible() const { return m_pause_visible; }

    // While playing PAUSE stands at the shared position, otherwise PLAY.
    void show_for(bool playing);

private:
    SkinControl* m_play { nullptr };
    SkinControl* m_pause { nullptr };
    platform::Point m_position;
    bool m_pause_visible { false };
};

} // namespace velmora::skin
