// The panel's pointer and keys: selecting (with Ctrl and Shift), dragging rows to reorder them,
// resizing columns in the header, the scroll bar, the wheel, double-click to play, the menus,
// and drops from the file manager.

#include "common/messages.h"
#include "modules/PlayList/panel_window.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"

#include <QGuiApplication>
#include <cstdlib>

namespace velmora::playlist {

namespace msg = velmora::messages;

namespace {

// A press becomes a drag after the pointer moved this far.
constexpr int drag_distance = 4;

bool control_held()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

bool shift_held()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace

// Runs the hit tests in a fixed order: skin buttons, then the scroll bar, then a column border,
// then the face outside the list, then the rows. The first one that claims the press ends the
// method, so a button overlapping the list area takes the press before any row does.
void PanelWindow::pointer_down(int x, int y, unsigned flags)
{
    if (!m_logic)
        return;
    PlayList& list = m_logic->list();
    // Recorded before any early return, because pointer_move measures the drag distance from this
    // point. The gesture is cleared so no state from an earlier press carries over.
    m_press = { x, y };
    m_gesture = Gesture::None;
    if (m_buttons) {
        platform::WindowSurface surface(m_window);
        // A press claimed by a skin button keeps the gesture at None, so pointer_move and
        // pointer_up hand the pointer on to the buttons.
        if (m_buttons->press(surface, x, y))
            return;
    }
    // A scroll bar press jumps at once to the rows under the pointer. The Scrolling gesture then
    // keeps following the pointer until the button comes up.
    if (m_view.in_scroll_bar(x, y, list.size())) {
        m_gesture = Gesture::Scrolling;
        m_view.scroll_to(m_view.first_row_for_scroll_bar(y, list.size()), list.size());
        platform::invalidate_window(m_window, m_view.area());
        return;
    }
    // border_at gives the index of the column whose border was hit. It is kept so that
    // pointer_move and pointer_up know which column to size and store.
    if (auto const border = m_view.border_at(x, y)) {
        m_gesture = Gesture::Resizing;
        m_resized_column = *border;
        return;
    }
    // Any press on the face outside the list area starts moving the window itself.
    if (!m_view.area().contains(x, y)) {
        platform::start_caption_move(m_window);
        return;
    }
    auto const row = m_view.row_at(x, y, list.size());
    // A press below the last row clears the selection, but a press in the header changes nothing.
    if (!row) {
        if (!m_view.in_header(x, y)) {
            list.clear_selection();
            list_changed();
        }
        return;
    }
    bool const control = (flags & platform::MouseControl) != 0;
    bool const shift = (flags & platform::MouseShift) != 0;
    // A plain press on a selected row may start a drag of the whole selection: the selection
    // narrows to the row only when the button comes up without a drag.
    if (!control && !shift && list[*row].selected) {
        m_gesture = Gesture::Pressing;
        m_pressed_row = row;
        m_focus = row;
        list_changed();
        return;
    }
    select_with_modifiers(*row, control, shift);
    // With Ctrl or Shift held no drag can start. A plain press on an unselected row selects that
    // row alone and may then drag it. m_pressed_row is set in every case, but pointer_up reads it
    // only for Pressing.
    m_gesture = control || shift ? Gesture::None : Gesture::Pressing;
    m_pressed_row = row;
}

void PanelWindow::pointer_move(int x, int y)
{
    if (!m_logic)
        return;
    std::size_t const size = m_logic->list().size();
    switch (m_gesture) {
    case Gesture::Resizing: {
        int left = m_view.area().left;
        // The column's left edge is the area's left plus the widths of all columns before it. For
        // example, with left 10, widths 100 and 80, and column 2 being resized, the edge is at
        // 190; the pointer at 250 gives a width of 60.
        for (std::size_t column = 0; column < m_resized_column; ++column)
            left += m_view.columns()[column].width;
        m_view.set_column_width(m_resized_column, x - left);
        platform::invalidate_window(m_window, m_view.area());
        return;
    }
    case Gesture::Scrolling:
        m_view.scroll_to(m_view.first_row_for_scroll_bar(y, size), size);
        platform::invalidate_window(m_window, m_view.area());
        return;
    case Gesture::Pressing:
        // The press stays a press while the pointer is under 4 pixels away on both axes. Moving 3
        // right and 3 down does not start a drag, but moving 4 on either axis does.
        if (std::abs(y - m_press.y) < drag_distance && std::abs(x - m_press.x) < drag_distance)
            return;
        m_gesture = Gesture::Dragging;
        [[fallthrough]];
    // Each move event within one row of the top scrolls up one row, and within half a row of the
    // bottom scrolls down one row. The insertion point is then worked out again for the new scroll
    // position.
    case Gesture::Dragging:
        // Near the edges the list scrolls along.
        if (y < m_view.area().top + m_view.row_height())
            m_view.scroll_by(-1, size);
        else if (y >= m_view.area().bottom - m_view.row_height() / 2)
            m_view.scroll_by(1, size);
        m_insertion = m_view.insertion_at(y, size);
        platform::invalidate_window(m_window, m_view.area());
        return;
    // With no gesture the pointer only hovers, so the skin buttons get it.
    case Gesture::None:
        break;
    }
    if (m_buttons) {
        platform::WindowSurface surface(m_window);
        m_buttons->pointer_move(surface, x, y);
    }
}

void PanelWindow::pointer_up(int x, int y)
{
    // The gesture is cleared before the logic check, so a gesture never outlives its release, even
    // without a list.
    Gesture const gesture = std::exchange(m_gesture, Gesture::None);
    if (!m_logic)
        return;
    PlayList& list = m_logic->list();
    switch (gesture) {
    case Gesture::Resizing:
        // The widths go into the player's column table, which it keeps in Info.ini.
        if (auto* settings = m_logic->settings()) {
            auto const& column = m_view.columns()[m_resized_column];
            // The shown column keeps its index into the settings table. An index outside the table
            // is skipped rather than written.
            if (column.table_index < settings->columns.columns.size())
                settings->columns.columns[column.table_index].width = column.width;
        }
        return;
    case Gesture::Dragging:
        // Focus moves to the first selected row after the move, since the dragged rows now sit at
        // new indices.
        if (m_insertion)
            m_logic->move_selected_to(*m_insertion);
        m_insertion.reset();
        if (auto const selected = list.selected(); !selected.empty())
            m_focus = selected.front();
        list_changed();
        return;
    // A press without a drag narrows the selection to the pressed row. This covers the plain press
    // on an already selected row and the press that selected a row itself. The size check guards
    // against the list shrinking before release.
    case Gesture::Pressing:
        if (m_pressed_row && *m_pressed_row < list.size()) {
            list.select_only(*m_pressed_row);
            m_anchor = m_pressed_row;
            list_changed();
        }
        return;
    case Gesture::Scrolling:
        return;
    case Gesture::None:
        break;
    }
    // A release with no gesture goes to the buttons. The release point is passed on so that PL_ADD
    // can open its menu there.
    if (m_buttons) {
        platform::WindowSurface surface(m_window);
        if (auto* control = m_buttons->release(surface, x, y))
            button_clicked(control->name, x, y);
    }
}

// Selects the row alone, makes it focus and anchor, and plays it. The gesture is cleared so the
// release that follows does not narrow the selection again.
void PanelWindow::double_click(int x, int y)
{
    if (!m_logic)
        return;
    if (auto const row = m_view.row_at(x, y, m_logic->list().size())) {
        m_gesture = Gesture::None;
        m_logic->list().select_only(*row);
        m_focus = row;
        m_anchor = row;
        m_logic->play(*row);
    }
}

void PanelWindow::context_menu(int x, int y)
{
    if (!m_logic)
        return;
    PlayList& list = m_logic->list();
    auto const row = m_view.row_at(x, y, list.size());
    // A right-click on an unselected row selects it alone. On a selected row the selection is
    // kept, so the menu acts on every selected entry. The entry items appear only while something
    // is selected, and the row is passed on so Play and Search lyrics aim at the clicked row.
    if (row && !list[*row].selected) {
        list.select_only(*row);
        m_anchor = row;
    }
    if (row)
        m_focus = row;
    list_changed();
    run(m_prompts.list_menu(x, y, !list.selected().empty()), row);
}

void PanelWindow::wheel(int delta, bool horizontal)
{
    if (!m_logic)
        return;
    // Turning the wheel away (positive delta) scrolls up. Integer division drops partial steps, so
    // a delta below one wheel_step scrolls nothing. One step of positive delta gives -1 notch,
    // which is 3 rows up, or 3 row heights in pixels when horizontal.
    int const notches = -delta / platform::wheel_step;
    if (horizontal)
        m_view.scroll_horizontally(notches * 3 * m_view.row_height());
    else
        m_view.scroll_by(notches * 3, m_logic->list().size());
    platform::invalidate_window(m_window, m_view.area());
}

void PanelWindow::select_with_modifiers(std::size_t row, bool control, bool shift)
{
    PlayList& list = m_logic->list();
    // Shift selects from the anchor to the row and leaves the anchor in place. Shift with no
    // anchor falls through to Ctrl or a plain select. Ctrl toggles the row and a plain press
    // selects it alone, and both move the anchor there. Focus always ends on the row.
    if (shift && m_anchor) {
        list.select_range(*m_anchor, row);
    } else if (control) {
        list.toggle_selected(row);
        m_anchor = row;
    } else {
        list.select_only(row);
        m_anchor = row;
    }
    m_focus = row;
    list_changed();
}

void PanelWindow::move_focus(std::size_t row, bool extend)
{
    std::size_t const size = m_logic->list().size();
    // An empty list has no row to focus.
    if (size == 0)
        return;
    // Clamps to the last row, so a list of 10 asked for row 15 focuses row 9. This lets callers
    // pass focus + page or focus + 1 without checking the end.
    row = std::min(row, size - 1);
    // Extending selects from the anchor to the row without moving the anchor. Otherwise the row is
    // selected alone and becomes the new anchor.
    if (extend && m_anchor) {
        m_logic->list().select_range(*m_anchor, row);
        m_focus = row;
        list_changed();
    } else {
        select_with_modifiers(row, false, false);
    }
    reveal(row);
}

void PanelWindow::key_down(unsigned key)
{
    if (!m_logic)
        return;
    std::size_t const size = m_logic->list().size();
    // With no focus, key moves start from the entry being played, or from row 0.
    std::size_t const focus = m_focus.value_or(m_logic->list().current().value_or(0));
    // A page is one row fewer than the visible rows, with a minimum of 1. With 10 visible rows a
    // page is 9, so one row stays on screen after Page Down.
    std::size_t const page = static_cast<std::size_t>(std::max(1, m_view.visible_rows() - 1));
    bool const control = control_held();
    bool const shift = shift_held();
    switch (key) {
    case platform::VkUp:
        if (control)
            run(MenuAction::MoveUp);
        else
            move_focus(m_focus ? focus - std::min<std::size_t>(focus, 1) : focus, shift);
        break;
    case platform::VkDown:
        if (control)
            run(MenuAction::MoveDown);
        else
            move_focus(m_focus ? focus + 1 : focus, shift);
        break;
    case platform::VkPrior:
        // Clamped at 0 to avoid unsigned wrap: from focus 3 with a page of 9 this goes to row 0.
        move_focus(focus - std::min(focus, page), shift);
        break;
    case platform::VkNext:
        move_focus(focus + page, shift);
        break;
    case platform::VkHome:
        move_focus(0, shift);
        break;
    case platform::VkEnd:
        // An empty list passes 0, which move_focus ignores.
        move_focus(size ? size - 1 : 0, shift);
        break;
    case platform::VkReturn:
        if (m_focus && *m_focus < size)
            m_logic->play(*m_focus);
        break;
    case platform::VkDelete:
        run(MenuAction::Remove);
        break;
    case platform::VkInsert:
        run(MenuAction::AddFiles);
        break;
    // Letter keys arrive as their upper-case character codes, so only the capital needs matching.
    case 'A': // letter keys are their capitals
        if (control)
            run(MenuAction::SelectAll);
        break;
    case 'O':
        if (control)
            run(MenuAction::OpenList);
        break;
    case 'S':
        if (control)
            run(MenuAction::SaveList);
        break;
    default:
        break;
    }
}

void PanelWindow::dropped(DroppedFiles const& files)
{
    if (!m_logic)
        return;
    std::size_t const size = m_logic->list().size();
    std::optional<std::size_t> at;
    // Files dropped on the rows are inserted at the drop point. Files dropped anywhere else, the
    // header included, are appended at the end.
    if (m_view.area().contains(files.x, files.y) && !m_view.in_header(files.x, files.y))
        at = m_view.insertion_at(files.y, size);
    std::size_t const first = at.value_or(size);
    std::size_t const added = m_logic->add_paths(files.paths, at);
    if (added > 0) {
        // The added entries are taken to start at first and are all selected. For example, a list
        // of 5 with 3 files dropped outside it selects rows 5 to 7, with anchor and focus on 5.
        m_logic->list().select_range(first, first + added - 1);
        m_anchor = first;
        m_focus = first;
        reveal(first);
    }
}

} // namespace velmora::playlist
