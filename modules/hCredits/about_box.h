#pragma once
// The about box: the program, its version, and the libraries it is built on with their
// licences, in the language the player speaks (language texts 23 to 27).

#include "common/language.h"

#include <QDialog>
#include <string>
#include <vector>

namespace velmora::credits {

struct LibraryCredit {
    char const* name;
    char const* licence;
    char const* use;
};

// The libraries the installation uses, in the order the box lists them.
std::vector<LibraryCredit> const& library_credits();

class AboutBox final : public QDialog {
public:
    AboutBox(QWidget* parent, common::LanguageTable const&, std::string const& version);
};

} // namespace velmora::credits
