#pragma once
// Widgets bound to fields of the settings record. A page loads the record into its widgets,
// and stores back only the fields whose widget the user changed: a widget that cannot show a
// stored value as it stands (a number outside its range) never changes it by itself.

#include "player/settings/settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <functional>
#include <vector>

namespace velmora::prefdeck {

class FieldBindings {
public:
    void bind(QCheckBox*, bool settings::Settings::*);
    void bind(QSpinBox*, int settings::Settings::*);
    void bind(QSlider*, int settings::Settings::*);
    // Buttons of the group carry the values as their ids.
    void bind(QButtonGroup*, int settings::Settings::*);
    void bind(QLineEdit*, std::string settings::Settings::*);

    void load(settings::Settings const&);
    void store(settings::Settings&) const;

private:
    struct Binding {
        std::function<void(settings::Settings const&)> load;
        std::function<void(settings::Settings&)> store;
    };
    std::vector<Binding> m_bindings;
};

} // namespace velmora::prefdeck
