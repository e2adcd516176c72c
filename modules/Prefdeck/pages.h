#pragma once
// The pages of the preferences dialog, in the order the dialog lists them.

#include "modules/Prefdeck/field_bindings.h"
#include "modules/Prefdeck/preference_page.h"

#include <QLabel>
#include <array>
#include <memory>
#include <vector>

namespace velmora::prefdeck {

class FontRecordEditor;
class KeyRecorder;

// Always on top, the tray on minimise, the song notification, the playback buffer.
class GeneralPage final : public PreferencePage {
public:
    explicit GeneralPage(PageTexts const&);
    QString title() const override { return m_title; }
    void load(settings::Settings const& record) override { m_fields.load(record); }
    void store(settings::Settings& record) const override { m_fields.store(record); }

private:
    QString m_title;
    FieldBindings m_fields;
};

// Song titles, the shuffle variant, what opening a file from outside does.
class PlayListPage final : public PreferencePage {
public:
    explicit PlayListPage(PageTexts const&);
    QString title() const override { return m_title; }
    void load(settings::Settings const& record) override { m_fields.load(record); }
    void store(settings::Settings& record) const override { m_fields.store(record); }

private:
    QString m_title;
    FieldBindings m_fields;
};

// The four font and colour records.
class FontsPage final : public PreferencePage {
public:
    explicit FontsPage(PageTexts const&);
    QString title() const override { return m_title; }
    void load(settings::Settings const&) override;
    void store(settings::Settings&) const override;

private:
    QString m_title;
    std::array<FontRecordEditor*, 4> m_editors {};
};

// The desktop lyric's arrangement, line distance, second line position and transparency.
class DesktopLyricPage final : public PreferencePage {
public:
    explicit DesktopLyricPage(PageTexts const&);
    QString title() const override { return m_title; }
    void load(settings::Settings const& record) override { m_fields.load(record); }
    void store(settings::Settings& record) const override { m_fields.store(record); }

private:
    QString m_title;
    FieldBindings m_fields;
};

// The thirteen hot keys with their recorders, the switch, and the keys the desktop refused.
class HotKeysPage final : public PreferencePage {
public:
    explicit HotKeysPage(PageTexts const&);
    QString title() const override { return m_title; }
    void load(settings::Settings const&) override;
    void store(settings::Settings&) const override;

private:
    PageTexts m_texts;
    QString m_title;
    QCheckBox* m_switch { nullptr };
    std::vector<QCheckBox*> m_enabled;
    std::vector<KeyRecorder*> m_keys;
    QLabel* m_failures { nullptr };
    std::vector<settings::HotKeySlot> m_loaded;
};

// Starting hidden in the tray, playing when started from there, the tray lyric bar.
class TrayPage final : public PreferencePage {
public:
    explicit TrayPage(PageTexts const&);
    QString title() const override { return m_title; }
    void load(settings::Settings const& record) override { m_fields.load(record); }
    void store(settings::Settings& record) const override { m_fields.store(record); }

private:
    QString m_title;
    FieldBindings m_fields;
};

// The lyrics service the player asks.
class ServicePage final : public PreferencePage {
public:
    explicit ServicePage(PageTexts const&);
    QString title() const override { return m_title; }
    void load(settings::Settings const& record) override { m_fields.load(record); }
    void store(settings::Settings& record) const override { m_fields.store(record); }

private:
    QString m_title;
    FieldBindings m_fields;
};

} // namespace velmora::prefdeck
