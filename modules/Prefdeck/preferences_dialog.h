#pragma once
// The preferences dialog: its pages listed on the left, one shown at a time, OK and Cancel.
// It shows the settings record it is given and, on OK, stores into it what the user changed;
// Cancel leaves the record untouched.

#include "modules/Prefdeck/preference_page.h"

#include <QDialog>
#include <vector>

namespace velmora::prefdeck {

class PreferencesDialog final : public QDialog {
public:
    PreferencesDialog(settings::Settings&, binding::LanguageHolder const*, QWidget* parent = nullptr);

    void accept() override;

private:
    settings::Settings& m_record;
    std::vector<PreferencePage*> m_pages;
};

} // namespace velmora::prefdeck
