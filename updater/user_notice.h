#pragma once
// The few messages the updater shows the user ("Update Fail", "cannot Run velmora"). With a
// desktop session they are message boxes; without one they go to standard error.

#include <string_view>

namespace velmora::updater {

class UserNotice {
public:
    virtual ~UserNotice() = default;
    virtual void show_message(std::string_view text) = 0;
};

// Writes the message to standard error and to the debug trace.
class ConsoleNotice final : public UserNotice {
public:
    void show_message(std::string_view text) override;
};

} // namespace velmora::updater
