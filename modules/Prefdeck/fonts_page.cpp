/*
 * Builds the fonts page as a scrolling column of four FontRecordEditor boxes and passes load and
 * store through to them. Editor positions are fixed: 0 to 3 match the play list, lyrics, tray
 * lyric and desktop lyric records in both load and store. The list and both methods must therefore
 * change together.
 */
#include "modules/Prefdeck/font_record_editor.h"
#include "modules/Prefdeck/pages.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::prefdeck {

namespace {

enum Text : int {
    FontTitle = 32,
    PlayListGroup = 35,
    NormalColour = 36,
    SelectedColour = 37,
    PlayColour = 38,
    BackgroundColour = 39,
    SelectionColour = 40,
    LyricsGroup = 44,
    LyricsColour = 45,
    MiniLyricsGroup = 50,
    BackLine = 51,
    BackFill = 52,
    ForeLine = 53,
    ForeFill = 54,
};

} // namespace

FontsPage::FontsPage(PageTexts const& text)
    : m_title(text(FontTitle))
{
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    // This lets the scroll area resize the inner widget to fill its viewport.
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    auto* layout = new QVBoxLayout(inner);
    // Each colour index picks the slot in FontRecord::colours that its button edits. The desktop
    // lyric record gets no weight row.
    m_editors = {
        new FontRecordEditor(text(PlayListGroup), "list", true,
            { { 0, text(NormalColour) }, { 1, text(SelectedColour) }, { 2, text(PlayColour) },
                { 3, text(BackgroundColour) }, { 4, text(SelectionColour) } },
            inner),
        new FontRecordEditor(text(LyricsGroup), "lyrics", true, { { 0, text(LyricsColour) } }, inner),
        new FontRecordEditor("Tray lyric bar", "traylyric", true, { { 0, text(LyricsColour) } }, inner),
        // The desktop lyric: the text not yet sung and the sung text, each filled and outlined.
        new FontRecordEditor(text(MiniLyricsGroup), "desklyric", false,
            { { 0, text(BackFill) }, { 1, text(BackLine) }, { 2, text(ForeFill) }, { 3, text(ForeLine) } }, inner),
    };
    for (auto* editor : m_editors)
        layout->addWidget(editor);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
}

void FontsPage::load(settings::Settings const& record)
{
    m_editors[0]->load(record.fonts.play_list);
    m_editors[1]->load(record.fonts.lyrics);
    m_editors[2]->load(record.fonts.mini_lyric);
    m_editors[3]->load(record.fonts.desktop_lyric);
}

void FontsPage::store(settings::Settings& record) const
{
    m_editors[0]->store(record.fonts.play_list);
    m_editors[1]->store(record.fonts.lyrics);
    m_editors[2]->store(record.fonts.mini_lyric);
    m_editors[3]->store(record.fonts.desktop_lyric);
}

} // namespace velmora::prefdeck
