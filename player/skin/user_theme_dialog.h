#pragma once
// The user theme dialog: the skin's main face as a preview and two sliders, hue and
// saturation, each 0..240 with a tick every 10 and its value beside it, each with a check box
// that leaves its part of the colours alone when cleared. OK writes the registry value
// "UserTheme" as "hue/saturation" (300 for a cleared part).

#include "common/registry.h"
#include "platform/core/window.h"
#include "platform/gui/dib.h"
#include "player/skin/theme.h"

#include <QDialog>
#include <filesystem>
#include <optional>

class QCheckBox;
class QLabel;
class QSlider;

namespace velmora::skin {

// Where the sliders start: the user theme's own values when it is active, otherwise the
// current theme's ("value1"/"value2", 0 when not set); hue 0 and saturation 120 without a
// theme.
ThemeValues user_theme_start(int current_theme, ThemeValues current_values);

class UserThemeDialog final : public QDialog {
public:
    UserThemeDialog(QWidget* parent, std::filesystem::path const& preview_bitmap, ThemeValues start);

    // The chosen values, 300 for a cleared part.
    ThemeValues values() const;
    QLabel* preview() const { return m_preview; }
    QSlider* hue_slider() const { return m_hue; }
    QSlider* saturation_slider() const { return m_saturation; }
    QCheckBox* hue_check() const { return m_hue_on; }
    QCheckBox* saturation_check() const { return m_saturation_on; }

private:
    void update_preview();

    platform::Dib m_original;
    QLabel* m_preview;
    QSlider* m_hue;
    QSlider* m_saturation;
    QCheckBox* m_hue_on;
    QCheckBox* m_saturation_on;
};

// Runs the dialog over the owner window; on OK stores "UserTheme" and returns the values.
std::optional<ThemeValues> run_user_theme_dialog(platform::WindowHandle owner,
    std::filesystem::path const& preview_bitmap, ThemeValues start, common::RegistryStore&);

} // namespace velmora::skin
