#include "view/printpager.h"

#include <algorithm>
#include <climits>

QRect CPrintPager::Rows(const QRect& render, long rows, int rowHeight) {
    const long height = std::min<long>(rows * rowHeight, INT_MAX / 2);
    return QRect(render.left(), render.top(), render.width(), static_cast<int>(height));
}

int CPrintPager::RowHeight(Layout& layout, const QRect& render, long pos, long cpMax) {
    // Rows are all as high as each other unless lines have their own heights.
    const long line = layout.LineFromPosition(pos);
    if (line == m_nRowHeightLine || (m_nRowHeight > 0 && !layout.LinesHaveOwnHeights()))
        return m_nRowHeight;
    // A row is laid out exactly when the rectangle is at least a row high.
    const long start = layout.LineStart(line);
    const auto takesOne = [&](int height) {
        return layout.Format(false, Rows(render, height, 1), start, cpMax) > start;
    };
    int high = render.height();
    if (high < 1)
        return 0;
    while (!takesOne(high)) {
        if (!layout.LinesHaveOwnHeights() || high >= kTallestRow)
            return 0;
        high = std::min(high * 2, kTallestRow);
    }
    int low = 1;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (takesOne(mid))
            high = mid;
        else
            low = mid + 1;
    }
    m_nRowHeightLine = line;
    m_nRowHeight = low;
    return low;
}

long CPrintPager::RowsBefore(Layout& layout, const QRect& render, long pos, long cpMax,
                             int rowHeight) const {
    // The fewest rows, laid out from the line's start, that reach `pos`.
    const long start = layout.LineStart(layout.LineFromPosition(pos));
    const auto reaches = [&](long rows) {
        return layout.Format(false, Rows(render, rows, rowHeight), start, cpMax) >= pos;
    };
    const long most = INT_MAX / 2 / rowHeight;
    long high = 1;
    while (high < most && !reaches(high))
        high = std::min(high * 2, most);
    long low = high / 2 + 1;
    while (low < high) {
        const long mid = low + (high - low) / 2;
        if (reaches(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return high;
}

long CPrintPager::FormatPage(Layout& layout, bool draw, const QRect& render, long cpMin,
                             long cpMax) {
    const int rowHeight = RowHeight(layout, render, cpMin, cpMax);
    if (rowHeight == 0)
        return cpMin; // not one row fits
    // A row taller than the page is printed alone, cut to the page: its foot, where its text
    // stands, at the page's foot.
    const bool tall = rowHeight > render.height();
    const QRect area =
        tall ? QRect(render.left(), render.bottom() + 1 - rowHeight, render.width(), rowHeight)
             : render;
    const long line = layout.LineFromPosition(cpMin);
    const long lineStart = layout.LineStart(line);
    long rowsBefore = 0;
    if (cpMin != lineStart)
        rowsBefore =
            cpMin == m_nNextPos ? m_nNextRows : RowsBefore(layout, area, cpMin, cpMax, rowHeight);
    if (tall && draw)
        layout.ClipTo(render);
    long next = layout.Format(draw, area, cpMin, cpMax);
    const long lineEnd = layout.LineStart(line + 1);
    if (rowsBefore > 0 && next < lineEnd) {
        // The page ended inside its first line: the count is too far on by the rows skipped.
        next -= cpMin - lineStart;
    } else if (rowsBefore > 0) {
        // Laid out from the line's start, with the rows printed before above the page, the
        // count is right.
        const long above = std::min<long>(rowsBefore * rowHeight, INT_MAX / 2);
        next = layout.Format(false, area.adjusted(0, -static_cast<int>(above), 0, 0), lineStart,
                             cpMax);
    }
    const long nextLine = layout.LineFromPosition(next);
    if (next >= layout.Length() || next == layout.LineStart(nextLine))
        m_nNextRows = 0;
    else if (nextLine == line)
        m_nNextRows = rowsBefore + area.height() / rowHeight;
    else
        m_nNextRows = RowsBefore(layout, area, next, cpMax, RowHeight(layout, render, next, cpMax));
    m_nNextPos = next;
    return next;
}
