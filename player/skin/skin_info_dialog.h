#pragma once
// The skin information dialog: the descriptive texts of the current skin (name, version,
// author, e-mail, home page, the author's comment) under the labels of the language texts 215
// to 223.

#include "common/language.h"
#include "platform/core/window.h"
#include "player/skin/skin_description.h"

#include <QDialog>

namespace velmora::skin {

// Language texts of the dialog.
enum SkinInfoText : int {
    TextSkinInfoTitle = 215,
    TextSkinInfoGroup = 216,
    TextSkinInfoName = 217,
    TextSkinInfoVersion = 218,
    TextSkinInfoAuthor = 219,
    TextSkinInfoEmail = 220,
    TextSkinInfoHome = 221,
    TextSkinInfoComment = 222,
    TextSkinInfoOk = 223,
};

class SkinInfoDialog final : public QDialog {
public:
    SkinInfoDialog(QWidget* parent, SkinInfo const&, common::LanguageTable const&);
};

// Runs the dialog modally over the owner window.
void show_skin_information(platform::WindowHandle owner, SkinInfo const&, common::LanguageTable const&);

} // namespace velmora::skin
