/*
 * Each bind call appends a pair of closures to m_bindings: a loader that puts the record's field
 * into the widget and a storer that writes the widget back into that same field. The two closures
 * of a pair share one heap value through a shared pointer; the loader fills it with what the
 * widget shows afterwards, and the storer compares against it. load must therefore run before
 * store, or the storer compares against a default value (false, 0 or empty). Bindings run in the
 * order they were bound.
 */
#include "modules/Prefdeck/field_bindings.h"

#include "common/codepage.h"
#include "platform/gui/code_page_text.h"

#include <QAbstractButton>
#include <memory>

namespace velmora::prefdeck {

// Each binding keeps the widget's value right after loading, to tell a change by the user from
// a value the widget had to adjust.

void FieldBindings::bind(QCheckBox* box, bool settings::Settings::*field)
{
    auto loaded = std::make_shared<bool>();
    m_bindings.push_back({ [=](auto const& record) {
                              box->setChecked(record.*field);
                              *loaded = box->isChecked();
                          },
        [=](auto& record) {
            if (box->isChecked() != *loaded)
                record.*field = box->isChecked();
        } });
}

void FieldBindings::bind(QSpinBox* spin, int settings::Settings::*field)
{
    auto loaded = std::make_shared<int>();
    m_bindings.push_back({ [=](auto const& record) {
                              spin->setValue(record.*field);
                              *loaded = spin->value();
                          },
        [=](auto& record) {
            // For a spin box whose maximum is 100 and a stored 500, the box shows 100 and the
            // loader keeps 100, so store leaves 500 in place until the user moves the value.
            if (spin->value() != *loaded)
                record.*field = spin->value();
        } });
}

void FieldBindings::bind(QSlider* slider, int settings::Settings::*field)
{
    auto loaded = std::make_shared<int>();
    m_bindings.push_back({ [=](auto const& record) {
                              slider->setValue(record.*field);
                              *loaded = slider->value();
                          },
        [=](auto& record) {
            if (slider->value() != *loaded)
                record.*field = slider->value();
        } });
}

void FieldBindings::bind(QButtonGroup* group, int settings::Settings::*field)
{
    auto loaded = std::make_shared<int>();
    m_bindings.push_back({ [=](auto const& record) {
                              // A stored value no button stands for leaves every button off.
                              group->setExclusive(false);
                              // An exclusive group would refuse to turn its checked button off, so
                              // exclusivity is lifted while every button is set.
                              for (auto* button : group->buttons())
                                  button->setChecked(group->id(button) == record.*field);
                              group->setExclusive(true);
                              *loaded = group->checkedId();
                          },
        [=](auto& record) {
            // checkedId is -1 when no button is checked, and that value never overwrites the
            // field.
            if (group->checkedId() != *loaded && group->checkedId() != -1)
                record.*field = group->checkedId();
        } });
}

void FieldBindings::bind(QLineEdit* edit, std::string settings::Settings::*field)
{
    auto loaded = std::make_shared<QString>();
    m_bindings.push_back({ [=](auto const& record) {
                              edit->setText(platform::to_qstring(record.*field));
                              *loaded = edit->text();
                          },
        [=](auto& record) {
            // The untrimmed text is what is compared, but the trimmed text is what is stored.
            if (edit->text() != *loaded)
                record.*field = common::from_utf8(edit->text().trimmed().toStdString());
        } });
}

void FieldBindings::load(settings::Settings const& record)
{
    for (auto const& binding : m_bindings)
        binding.load(record);
}

void FieldBindings::store(settings::Settings& record) const
{
    for (auto const& binding : m_bindings)
        binding.store(record);
}

} // namespace velmora::prefdeck
