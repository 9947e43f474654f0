/*
 * Implements the pager's Layout on the component: each query is a message sent to the control, and
 * Format lays out (and with draw, paints) a range into a rectangle on the painter. ClipTo saves
 * the painter's state once, and the destructor restores it, so a clip lasts as long as the layout.
 */
#include "view/componentlayout.h"

#include <QPainter>
#include <Qsci/qsciscintillabase.h>

// After the widget's header: the component's own names its messages as macros.
#include <Scintilla.h>

long CComponentLayout::Format(bool draw, const QRect& render, long cpMin, long cpMax) {
    // QRect's right() and bottom() are the last pixel inside, so adding 1 gives the edge just past
    // it: a rect at left 0, 100 wide, is sent as 0 to 100.
    Sci_RangeToFormat fr{m_painter,
                         m_painter,
                         {render.left(), render.top(), render.right() + 1, render.bottom() + 1},
                         {m_page.left(), m_page.top(), m_page.right() + 1, m_page.bottom() + 1},
                         {cpMin, cpMax}};
    return Send(SCI_FORMATRANGE, draw, &fr);
}

long CComponentLayout::LineFromPosition(long pos) const {
    return Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
}

long CComponentLayout::LineStart(long line) const {
    return Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

long CComponentLayout::Length() const {
    return Send(SCI_GETLENGTH);
}

bool CComponentLayout::LinesHaveOwnHeights() const {
    return Send(SCI_GETLINEHEIGHTSTYLE) >= 0;
}

void CComponentLayout::ClipTo(const QRect& area) {
    if (!m_painter)
        return;
    // Saving only on the first clip keeps one save to undo, however often ClipTo is called.
    if (!m_bClipped)
        m_painter->save();
    m_bClipped = true;
    m_painter->setClipRect(area);
}

CComponentLayout::~CComponentLayout() {
    if (m_bClipped)
        m_painter->restore();
}

long CComponentLayout::Send(unsigned int msg, unsigned long w, void* p) const {
    return m_control.SendScintilla(msg, w, p);
}
