/*
 * Builds the hot key page: a master switch, a grid with one enable box and one KeyRecorder per
 * slot, and a red label that names the keys the desktop refused. load copies the record's slots
 * into m_loaded and fills the widgets. store compares each row against that copy, so it needs load
 * first. The language texts are kept so that load can name the refused slots.
 */
#include "modules/Prefdeck/key_recorder.h"
#include "modules/Prefdeck/pages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace velmora::prefdeck {

namespace {

enum Text : int {
    HotKeySwitch = 85,
    HotKeyGroup = 86,
};

} // namespace

HotKeysPage::HotKeysPage(PageTexts const& text)
    : m_texts(text)
    , m_title(text(HotKeySwitch))
{
    auto* layout = new QVBoxLayout(this);
    m_switch = new QCheckBox(text(HotKeySwitch), this);
    m_switch->setObjectName("hotkey");
    layout->addWidget(m_switch);

    auto* group = new QGroupBox(text(HotKeyGroup), this);
    auto* grid = new QGridLayout(group);
    // Row r of the grid and index r of m_enabled and m_keys all belong to slot r.
    for (int slot = 0; slot < settings::HotKeySet::slot_count; ++slot) {
        auto* box = new QCheckBox(text(settings::HotKeySet::name_text(slot)), group);
        box->setObjectName(QString("hotkey-enable-%1").arg(slot));
        auto* recorder = new KeyRecorder(group);
        recorder->setObjectName(QString("hotkey-key-%1").arg(slot));
        grid->addWidget(box, slot, 0);
        grid->addWidget(recorder, slot, 1);
        m_enabled.push_back(box);
        m_keys.push_back(recorder);
    }
    layout->addWidget(group);
    m_failures = new QLabel(this);
    m_failures->setObjectName("hotkey-failures");
    m_failures->setWordWrap(true);
    m_failures->setStyleSheet("color: #b00000");
    layout->addWidget(m_failures);
    layout->addStretch();
}

void HotKeysPage::load(settings::Settings const& record)
{
    m_switch->setChecked(record.hot_keys.enabled());
    auto const slots = record.hot_keys.slots();
    m_loaded.assign(slots.begin(), slots.end());
    QStringList refused;
    // The loop stops at the shorter of the stored slots and the built rows.
    for (std::size_t index = 0; index < m_loaded.size() && index < m_enabled.size(); ++index) {
        auto const& slot = m_loaded[index];
        m_enabled[index]->setChecked(slot.enabled != 0);
        m_keys[index]->set_key(static_cast<unsigned>(slot.modifiers), static_cast<unsigned>(slot.virtual_key));
        for (int failed : record.hot_keys.failures())
            if (failed == slot.label_identifier && slot.enabled) {
                refused.push_back(m_texts(settings::HotKeySet::name_text(static_cast<int>(index))));
                break;
            }
    }
    // With nothing refused, the label text is empty.
    m_failures->setText(refused.isEmpty()
            ? QString()
            : QString("Taken by another program or not available on this desktop: %1").arg(refused.join(", ")));
}

// A slot the user changed takes its new state and key; a slot whose file named no command or
// label gets its own, so that enabling it does what its name says.
void HotKeysPage::store(settings::Settings& record) const
{
    // The switch is compared with the record itself, not with a loaded copy.
    if (m_switch->isChecked() != record.hot_keys.enabled())
        record.hot_keys.set_enabled(m_switch->isChecked());
    auto slots = record.hot_keys.slots();
    for (std::size_t index = 0; index < m_loaded.size() && index < slots.size(); ++index) {
        auto const& before = m_loaded[index];
        int const enabled = m_enabled[index]->isChecked() ? 1 : 0;
        auto const modifiers = static_cast<int>(m_keys[index]->modifiers());
        auto const virtual_key = static_cast<int>(m_keys[index]->virtual_key());
        // Enabled is compared as a truth value, so a stored 2 and a checked box count as
        // unchanged.
        if ((enabled != 0) == (before.enabled != 0) && modifiers == before.modifiers
            && virtual_key == before.virtual_key)
            continue;
        auto& slot = slots[index];
        slot.enabled = enabled;
        slot.modifiers = modifiers;
        slot.virtual_key = virtual_key;
        int const number = static_cast<int>(index);
        if (slot.command == settings::hot_key_command_base)
            slot.command = settings::HotKeySet::default_command(number);
        if (slot.label_identifier == settings::hot_key_label_base)
            slot.label_identifier = settings::hot_key_label_base + number + 1;
    }
}

} // namespace velmora::prefdeck
