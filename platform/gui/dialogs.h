#pragma once
// The system's standard dialogs: message boxes with the desktop styles and results, and the
// open-file dialog. Texts are in the active code page. Both run modally on the GUI thread and
// keep the player's messages flowing meanwhile.

#include "platform/core/window.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

// Message box styles: one button set, optionally an icon and a default button.
enum MessageBoxStyle : unsigned {
    MbOk = 0x0000,
    MbOkCancel = 0x0001,
    MbAbortRetryIgnore = 0x0002,
    MbYesNoCancel = 0x0003,
    MbYesNo = 0x0004,
    MbRetryCancel = 0x0005,
    MbIconError = 0x0010,
    MbIconQuestion = 0x0020,
    MbIconWarning = 0x0030,
    MbIconInformation = 0x0040,
    MbDefaultButton2 = 0x0100,
    MbDefaultButton3 = 0x0200,
    MbTopmost = 0x40000,
};

// Message box results: the button that was chosen.
enum MessageBoxResult : int {
    IdOk = 1,
    IdCancel = 2,
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
    IdYes = 6,
    IdNo = 7,
};

int message_box(WindowHandle owner, std::string_view text, std::string_view caption, unsigned style = MbOk);

struct OpenFileOptions {
    std::string title;
    // Pairs of description and patterns separated by "|", as desktop programs write them:
    // "Music (*.mp3;*.ogg)|*.mp3;*.ogg|All files (*.*)|*.*||".
    std::string filter;
    std::string folder;
    bool multiple { false };
};

// The folder itself when it exists, else its nearest existing parent, else the home folder:
// what a file dialog may be opened in.
std::string existing_folder(std::string_view folder);

// The chosen files (full paths), none when the user cancels. The dialog opens in
// existing_folder(options.folder) with an empty file-name field.
std::vector<std::string> open_file_dialog(WindowHandle owner, OpenFileOptions const&);

// The Qt name filter of a desktop filter text: "Music (*.mp3 *.ogg);;All files (*)".
std::string qt_name_filter(std::string_view filter);

} // namespace velmora::platform
