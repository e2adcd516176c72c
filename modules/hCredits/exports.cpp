// hCredits.so: the about box the player loads by file name when the user opens it.
//
// A NOTE ON THREADS: called on the player's GUI thread (a Qt application's).
//
//   int hCredits(WindowHandle parent)
//       Shows the about box modally over the parent window and returns when it is closed: 1,
//       or 0 when the process has no Qt application. The texts are in the language the player
//       speaks (its choice in Info.ini, else the desktop's locale, else the installation's).

#include "common/language_choice.h"
#include "common/local_version.h"
#include "common/profile.h"
#include "common/program_directory.h"
#include "modules/hCredits/about_box.h"
#include "platform/gui/window_ops.h"

#include <QApplication>

extern "C" [[gnu::visibility("default")]] int hCredits(std::uintptr_t parent)
{
    using namespace velmora;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    auto const directory = common::program_directory();
    common::LanguageTable texts;
    texts.set_up_identifier(common::choose_language(directory,
        common::chosen_language(common::ProfileFile::load(common::config_directory() / "Info.ini")),
        common::desktop_locale()));
    texts.load(directory);
    auto const installed = common::read_local_version(common::local_version_path(directory));
    credits::AboutBox box(platform::native_widget(parent), texts, installed.has_version() ? installed.version : "");
    box.exec();
    return 1;
}
