#pragma once
// Files dropped on the panel from the file manager: the native window is made to accept drops,
// and each drop reaches the panel's window as DropFiles with a DroppedFiles record (valid
// during the call) naming the local files and addresses and where they were dropped.

#include "platform/core/window.h"

#include <QObject>
#include <string>
#include <vector>

namespace velmora::playlist {

struct DroppedFiles {
    std::vector<std::string> paths; // local paths and stream addresses, in the active code page
    int x { 0 }; // where, in the window's client coordinates
    int y { 0 };
};

class DropTarget final : public QObject {
public:
    // Does nothing for a window without a native face.
    explicit DropTarget(platform::WindowHandle);
    ~DropTarget() override;
    DropTarget(DropTarget const&) = delete;
    DropTarget& operator=(DropTarget const&) = delete;

protected:
    bool eventFilter(QObject*, QEvent*) override;

private:
    platform::WindowHandle m_window;
};

} // namespace velmora::playlist
