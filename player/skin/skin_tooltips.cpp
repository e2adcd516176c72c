/*
 * Shows a skinned window's tooltips through a Qt event filter that answers each ToolTip event by
 * asking SkinTooltips::text_at. text_at calls the list source at every request and hit-tests the
 * list it returns. A text from the replacement map, keyed by control name, wins over the skin's
 * own tooltip. The free functions read the English replacement texts from a profile file and
 * recognise English language file names.
 */
#include "player/skin/skin_tooltips.h"

#include "common/profile.h"
#include "common/trace.h"
#include "platform/gui/code_page_text.h"
#include "platform/gui/window_ops.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace velmora::skin {

TooltipTexts english_tooltips(std::filesystem::path const& program_directory, std::string_view window)
{
    // Keys missing from the file simply yield no replacement.
    auto const file = common::ProfileFile::load(program_directory / english_tooltip_file);
    TooltipTexts texts;
    // Empty texts are skipped, so such controls keep the skin's own text.
    for (auto const& key : file.keys(window))
        if (auto text = file.read_string(window, key); !text.empty())
            texts.emplace(key, std::move(text));
    return texts;
}

bool is_english_language_file(std::string_view file_name)
{
    return file_name == "VELMORA_ENGLISH.ini" || file_name.starts_with("VELMORA_ENGLISH_");
}

class SkinTooltips::Filter final : public QObject {
public:
    Filter(SkinTooltips& owner, QWidget* widget)
        : m_owner(owner)
        , m_widget(widget)
    {
        // The filter sees the widget's events before the widget does.
        widget->installEventFilter(this);
        // A player sits beside the window the user works in: its buttons explain themselves
        // whether or not it has the focus.
        widget->setAttribute(Qt::WA_AlwaysShowToolTips);
    }
    ~Filter() override
    {
        // QPointer turns null once the widget is destroyed, so an event filter is removed only
        // from a widget that still exists.
        if (m_widget)
            m_widget->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event other than a ToolTip on the watched widget passes through untouched.
        if (event->type() != QEvent::ToolTip || watched != m_widget)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        SkinControl const* control = nullptr;
        // help->pos() is in widget coordinates, the same ones hit_test uses for clicks.
        std::string const text = m_owner.text_at(help->pos().x(), help->pos().y(), &control);
        if (text.empty()) {
            // Returning true, even with no text, keeps Qt from showing a tooltip of its own and
            // hides any text already shown.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // A non-empty text guarantees that text_at set the control.
        common::trace("tooltip %s: %s\r\n", control->name.c_str(), text.c_str());
        auto const rect = control->rect();
        // Passing the control's rectangle makes Qt hide the tooltip once the pointer leaves that
        // control.
        QToolTip::showText(help->globalPos(), platform::to_qstring(text), m_widget,
            QRect(rect.left, rect.top, rect.width(), rect.height()));
        return true;
    }

private:
    SkinTooltips& m_owner;
    QPointer<QWidget> m_widget;
};

SkinTooltips::SkinTooltips(platform::WindowHandle window, ListSource list)
    : m_window(window)
    , m_list(std::move(list))
{
    if (auto* widget = platform::native_widget(window))
        m_filter = std::make_unique<Filter>(*this, widget);
}

SkinTooltips::~SkinTooltips() = default;

std::string SkinTooltips::text_at(int x, int y, SkinControl const** found) const
{
    if (found)
        *found = nullptr;
    // With no source, or a source that returns null, no tooltip is shown.
    auto const* list = m_list ? m_list() : nullptr;
    if (!list)
        return {};
    // The control the pointer is on, as a click would find it.
    auto const* control = list->hit_test(x, y);
    // Only Controls and Status show tooltips; a point on a slider or on no control gives none.
    if (!control || (control->group != "Controls" && control->group != "Status"))
        return {};
    auto const replaced = m_replacements.find(control->name);
    // A replacement is used even where the skin has its own text.
    std::string text = replaced != m_replacements.end() ? replaced->second : control->tooltip;
    if (found && !text.empty())
        *found = control;
    return text;
}

} // namespace velmora::skin
