#pragma once
// Edits one font and colour record: face, size, weight (when the record has one) and its
// colours, each a button that opens the colour chooser. Only what the user changed is stored.

#include "player/settings/font_records.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <cstdint>
#include <vector>

namespace velmora::prefdeck {

// A colour as the settings keep it (0x00BBGGRR, or skin_colour), shown on the button.
class ColourButton final : public QPushButton {
public:
    explicit ColourButton(QWidget* parent);
    void set_colour(std::uint32_t colour_ref);
    std::uint32_t colour() const { return m_colour; }
    // The value a stored colour is shown as: itself (the top byte cleared), or skin_colour.
    static std::uint32_t shown(std::uint32_t colour_ref);

private:
    std::uint32_t m_colour { 0 };
};

class FontRecordEditor final : public QGroupBox {
public:
    struct Colour {
        std::size_t index; // in FontRecord::colours
        QString label;
    };
    // `name` prefixes the widgets' object names ("lyrics-face", "lyrics-colour-0", ...).
    FontRecordEditor(QString const& title, QString const& name, bool has_weight, std::vector<Colour> const& colours,
        QWidget* parent);

    void load(settings::FontRecord const&);
    void store(settings::FontRecord&) const;

private:
    QFontComboBox* m_face;
    QSpinBox* m_size;
    QComboBox* m_weight { nullptr };
    std::vector<std::pair<std::size_t, ColourButton*>> m_colours;
    settings::FontRecord m_loaded;
    QString m_loaded_face;
    int m_loaded_size { 0 };
    int m_loaded_weight { 0 };
};

} // namespace velmora::prefdeck
