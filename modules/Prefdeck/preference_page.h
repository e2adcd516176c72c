#pragma once
// One page of the preferences dialog: it shows part of the settings record and, when the
// dialog ends with OK, stores back what the user changed there.

#include "player/binding/panel_contract.h"
#include "player/settings/settings.h"

#include <QString>
#include <QWidget>

namespace velmora::prefdeck {

// The dialog's texts: the player's language texts by number (their built-in defaults when
// the player gave none).
class PageTexts {
public:
    explicit PageTexts(binding::LanguageHolder const* holder)
        : m_holder(holder)
    { }
    QString operator()(int index) const;

private:
    binding::LanguageHolder const* m_holder;
};

class PreferencePage : public QWidget {
public:
    virtual QString title() const = 0;
    virtual void load(settings::Settings const&) = 0;
    virtual void store(settings::Settings&) const = 0;
};

} // namespace velmora::prefdeck
