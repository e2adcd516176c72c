/*
 * Builds the user theme dialog, where hue and saturation are chosen against a live recoloured
 * preview bitmap. The constructor loads the preview, seeds the sliders and check boxes from a
 * start ThemeValues, lays them out and connects every slider and check box to update_preview.
 * values reads the widgets back and treats a cleared check as unset. run_user_theme_dialog shows
 * the dialog modally and writes the formatted values to the registry only on OK.
 */
#include "player/skin/user_theme_dialog.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/window_ops.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QVBoxLayout>

namespace velmora::skin {
namespace {

constexpr int default_hue = 0;
constexpr int default_saturation = 120;

QSlider* make_slider(QWidget* parent, int value)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, hls_scale);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(value);
    slider->setMinimumWidth(240);
    return slider;
}

} // namespace

ThemeValues user_theme_start(int current_theme, ThemeValues current_values)
{
    // A negative theme means no theme is active, so the sliders start at default_hue and
    // default_saturation.
    if (current_theme < 0)
        return { default_hue, default_saturation };
    if (current_theme == theme_user)
        return current_values;
    // For a predefined theme an unset part (above hls_scale) starts at 0, so both check boxes come
    // out checked.
    auto or_zero = [](int value) { return value > hls_scale ? 0 : value; };
    return { or_zero(current_values.value1), or_zero(current_values.value2) };
}

UserThemeDialog::UserThemeDialog(QWidget* parent, std::filesystem::path const& preview_bitmap, ThemeValues start)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("사용자 색상 테마"));
    // A preview that fails to load leaves m_original null; update_preview then only enables or
    // disables the sliders and shows no image.
    if (auto loaded = platform::Dib::load(preview_bitmap))
        m_original = std::move(*loaded);
    m_preview = new QLabel(this);
    m_preview->setAlignment(Qt::AlignCenter);
    m_hue_on = new QCheckBox(QString::fromUtf8("색조"), this);
    m_saturation_on = new QCheckBox(QString::fromUtf8("채도"), this);
    // A start value above hls_scale means the part is unset: its slider sits at 0 for hue or at
    // default_saturation for saturation, and its check box starts cleared.
    m_hue = make_slider(this, start.value1 <= hls_scale ? start.value1 : 0);
    m_saturation = make_slider(this, start.value2 <= hls_scale ? start.value2 : default_saturation);
    m_hue_on->setChecked(start.value1 <= hls_scale);
    m_saturation_on->setChecked(start.value2 <= hls_scale);
    auto* hue_value = new QLabel(QString::number(m_hue->value()), this);
    auto* saturation_value = new QLabel(QString::number(m_saturation->value()), this);
    for (auto* label : { hue_value, saturation_value })
        label->setMinimumWidth(32);

    auto* grid = new QGridLayout;
    grid->addWidget(m_hue_on, 0, 0);
    grid->addWidget(m_hue, 0, 1);
    grid->addWidget(hue_value, 0, 2);
    grid->addWidget(m_saturation_on, 1, 0);
    grid->addWidget(m_saturation, 1, 1);
    grid->addWidget(saturation_value, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_preview);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The value labels are captured by pointer and are parented to the dialog, so they live as
    // long as these connections.
    connect(m_hue, &QSlider::valueChanged, this, [this, hue_value](int value) {
        hue_value->setText(QString::number(value));
        update_preview();
    });
    connect(m_saturation, &QSlider::valueChanged, this, [this, saturation_value](int value) {
        saturation_value->setText(QString::number(value));
        update_preview();
    });
    for (auto* check : { m_hue_on, m_saturation_on })
        connect(check, &QCheckBox::toggled, this, [this] { update_preview(); });
    // The connections were made after the initial setValue and setChecked calls, so no preview has
    // been drawn yet; this call draws the first one.
    update_preview();
}

ThemeValues UserThemeDialog::values() const
{
    return { m_hue_on->isChecked() ? m_hue->value() : theme_value_unset,
        m_saturation_on->isChecked() ? m_saturation->value() : theme_value_unset };
}

void UserThemeDialog::update_preview()
{
    // Each slider follows its check box, and values reads the check box first, so a disabled
    // slider's position is ignored.
    m_hue->setEnabled(m_hue_on->isChecked());
    m_saturation->setEnabled(m_saturation_on->isChecked());
    if (m_original.is_null())
        return;
    // Recolours a copy so m_original stays the untouched source for every later change.
    platform::Dib recoloured = m_original;
    recolor(recoloured, theme_user, values());
    m_preview->setPixmap(QPixmap::fromImage(platform::to_qimage(recoloured)));
}

std::optional<ThemeValues> run_user_theme_dialog(platform::WindowHandle owner,
    std::filesystem::path const& preview_bitmap, ThemeValues start, common::RegistryStore& registry)
{
    UserThemeDialog dialog(platform::native_widget(owner), preview_bitmap, start);
    // Cancel or closing the window returns nullopt and leaves the registry untouched.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    ThemeValues chosen = dialog.values();
    // Unset parts are written as theme_value_unset by format_user_theme.
    registry.write(user_theme_value, format_user_theme(chosen));
    return chosen;
}

} // namespace velmora::skin
