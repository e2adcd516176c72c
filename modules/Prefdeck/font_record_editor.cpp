/*
 * Edits one font record through a group box: a face combo, a size box, an optional weight combo
 * and one ColourButton per listed colour index. load keeps the record and what each widget shows
 * right after loading. store writes a field only when its widget now differs from that, so load
 * has to come first. ColourButton holds its colour in the stored 0x00BBGGRR form and converts to
 * and from QColor only for the chooser and its own look.
 */
#include "modules/Prefdeck/font_record_editor.h"

#include "common/codepage.h"
#include "platform/gui/code_page_text.h"

#include <QColorDialog>
#include <QFormLayout>

namespace velmora::prefdeck {

namespace {

constexpr int normal_weight = 400;
constexpr int bold_weight = 700;

QColor from_colour_ref(std::uint32_t colour)
{
    // The low byte is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
        static_cast<int>((colour >> 16) & 0xFF));
}

std::uint32_t to_colour_ref(QColor const& colour)
{
    return static_cast<std::uint32_t>(colour.red()) | static_cast<std::uint32_t>(colour.green()) << 8
        | static_cast<std::uint32_t>(colour.blue()) << 16;
}

} // namespace

ColourButton::ColourButton(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, [this] {
        QColor const chosen = QColorDialog::getColor(
            m_colour == settings::skin_colour ? QColor(Qt::black) : from_colour_ref(m_colour), this);
        if (chosen.isValid())
            set_colour(to_colour_ref(chosen));
    });
    set_colour(0);
}

std::uint32_t ColourButton::shown(std::uint32_t colour_ref)
{
    // For example, 0xFF123456 is shown as 0x00123456.
    return colour_ref == settings::skin_colour ? colour_ref : colour_ref & 0xFFFFFF;
}

void ColourButton::set_colour(std::uint32_t colour_ref)
{
    m_colour = shown(colour_ref);
    if (m_colour == settings::skin_colour) {
        setText("as the skin has it");
        setStyleSheet({});
        return;
    }
    QColor const shown = from_colour_ref(m_colour);
    setText(shown.name());
    setStyleSheet(QString("background-color: %1; color: %2")
                      .arg(shown.name(), shown.lightness() > 128 ? QString("black") : QString("white")));
}

FontRecordEditor::FontRecordEditor(
    QString const& title, QString const& name, bool has_weight, std::vector<Colour> const& colours, QWidget* parent)
    : QGroupBox(title, parent)
    , m_face(new QFontComboBox(this))
    , m_size(new QSpinBox(this))
{
    auto* form = new QFormLayout(this);
    m_face->setObjectName(name + "-face");
    m_size->setObjectName(name + "-size");
    // A stored height outside 1 to 200 is clamped. The clamped value is kept as loaded, so store
    // still leaves the stored height alone.
    m_size->setRange(1, 200);
    form->addRow("Font", m_face);
    form->addRow("Size", m_size);
    if (has_weight) {
        m_weight = new QComboBox(this);
        m_weight->setObjectName(name + "-weight");
        m_weight->addItem("normal", normal_weight);
        m_weight->addItem("bold", bold_weight);
        form->addRow("Weight", m_weight);
    }
    for (auto const& colour : colours) {
        auto* button = new ColourButton(this);
        button->setObjectName(QString("%1-colour-%2").arg(name).arg(colour.index));
        form->addRow(colour.label, button);
        m_colours.emplace_back(colour.index, button);
    }
}

void FontRecordEditor::load(settings::FontRecord const& record)
{
    m_loaded = record;
    m_face->setCurrentText(platform::to_qstring(record.face));
    m_loaded_face = m_face->currentText();
    m_size->setValue(record.height);
    m_loaded_size = m_size->value();
    if (m_weight) {
        // Any weight from 600 up shows as bold. A stored 650 stays 650 unless the user picks the
        // other item, which then stores 400 or 700.
        m_weight->setCurrentIndex(record.weight >= 600 ? 1 : 0);
        m_loaded_weight = m_weight->currentIndex();
    }
    for (auto& [index, button] : m_colours)
        button->set_colour(record.colours[index]);
}

void FontRecordEditor::store(settings::FontRecord& record) const
{
    if (m_face->currentText() != m_loaded_face)
        record.face = common::from_utf8(m_face->currentText().toStdString());
    if (m_size->value() != m_loaded_size)
        record.height = m_size->value();
    if (m_weight && m_weight->currentIndex() != m_loaded_weight)
        record.weight = m_weight->currentData().toInt();
    for (auto const& [index, button] : m_colours)
        if (button->colour() != ColourButton::shown(m_loaded.colours[index]))
            record.colours[index] = button->colour();
}

} // namespace velmora::prefdeck
