#pragma once
// The staged start-up: after the main window is visible, the slower companions load one step
// per timer tick so that the window paints first. Timer 1215 starts it (the panel host block
// is made), timer 1212 loads one plug-in panel per tick and then, in its last step, the HTTP
// library and the rest; a second later timer 1501 asks for the event notices, and ten seconds
// after the last step timer 1218 sets the start-up-finished flag, from which on the exit
// command is carried out (an exit given before waits for it).

#include "platform/core/window.h"

#include <string_view>

namespace velmora::app {

// What each step does, supplied by the player's frame.
class StartUpSteps {
public:
    virtual ~StartUpSteps() = default;
    virtual void make_panel_host() = 0; // timer 1215
    virtual void load_panel(std::string_view system_name) = 0; // steps 0 to 2
    virtual void finish_panels() = 0; // after step 2
    virtual void last_step() = 0; // step 3
    virtual void request_event_notices() = 0; // timer 1501
    virtual void step_out_of_range() = 0; // a step beyond 3: language text 229
    virtual void start_up_finished() = 0; // timer 1218: an exit given before is carried out now
};

class StartUpSequence {
public:
    static constexpr int last_step_number = 3;

    StartUpSequence(platform::WindowHandle window, StartUpSteps& steps)
        : m_window(window)
        , m_steps(steps)
    { }

    // Starts timer 1215.
    void begin();
    // The frame's timers 1215, 1212, 1501 and 1218; false for any other.
    bool handle_timer(unsigned timer);

    int step() const { return m_step; }
    bool finished() const { return m_finished; }

private:
    void run_step();

    platform::WindowHandle m_window;
    StartUpSteps& m_steps;
    int m_step { 0 };
    bool m_finished { false };
};

} // namespace velmora::app
