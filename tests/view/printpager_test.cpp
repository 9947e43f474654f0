#include "view/printpager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {
// The component's page layout as it behaves: lines wrap into rows of `width` bytes, each line's
// rows as high as its own height, and a page that starts inside a line skips that line's earlier
// rows but still counts them as printed. A page ends at the first row that does not fit.
class ComponentLike : public CPrintPager::Layout {
public:
    ComponentLike(const std::vector<long>& lineLengths, long width, int rowHeight,
                  std::vector<int> rowHeights = {})
        : m_width(width), m_heights(std::move(rowHeights)) {
        m_starts.push_back(0);
        for (long n : lineLengths)
            m_starts.push_back(m_starts.back() + n);
        m_heights.resize(lineLengths.size(), rowHeight);
        m_unit = *std::min_element(m_heights.begin(), m_heights.end());
    }

    long Format(bool draw, const QRect& render, long cpMin, long cpMax) override {
        const int bottom = render.bottom() + 1;
        long line = LineFromPosition(cpMin);
        const long last = std::min(std::max(line, line + (bottom - render.top()) / m_unit - 1),
                                   LineFromPosition(cpMax));
        long pos = cpMin;
        long visible = 0;
        bool full = false;
        for (int y = render.top(); line <= last && y < bottom && !full; ++line) {
            const long length = m_starts[line + 1] - m_starts[line];
            const long rows = std::max(1L, (length + m_width - 1) / m_width);
            if (visible == 0) {
                const long within = pos - m_starts[line];
                for (long k = 0; k < rows - 1; ++k)
                    if (k * m_width <= within && (k + 1) * m_width >= within)
                        visible = -k;
                if (rows > 1 && within >= (rows - 1) * m_width)
                    visible = -(rows - 1);
            }
            for (long k = 0; k < rows; ++k) {
                if (y + m_heights[line] > bottom) {
                    full = true;
                    break;
                }
                if (visible >= 0) {
                    if (draw)
                        drawn.push_back({line, k, y, y + m_heights[line], clip});
                    y += m_heights[line];
                }
                ++visible;
                pos = k == rows - 1 ? m_starts[line + 1] : pos + m_width;
            }
        }
        return pos;
    }
    long LineFromPosition(long pos) const override {
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end() - 1, pos);
        return std::max<long>(0, (it - m_starts.begin()) - 1);
    }
    long LineStart(long line) const override {
        return m_starts[std::min<size_t>(line, m_starts.size() - 1)];
    }
    long Length() const override { return m_starts.back(); }
    bool LinesHaveOwnHeights() const override {
        return std::any_of(m_heights.begin(), m_heights.end(),
                           [&](int h) { return h != m_heights[0]; });
    }
    void ClipTo(const QRect& area) override { clip = area; }

    struct Row {
        long line, row;
        int top, bottom; // where it was drawn
        QRect clip;      // and what was kept of it
        bool operator==(const Row& o) const { return line == o.line && row == o.row; }
    };
    // Every row of the text, in order.
    std::vector<Row> AllRows() const {
        std::vector<Row> rows;
        for (size_t line = 0; line + 1 < m_starts.size(); ++line) {
            const long n =
                std::max(1L, (m_starts[line + 1] - m_starts[line] + m_width - 1) / m_width);
            for (long k = 0; k < n; ++k)
                rows.push_back({static_cast<long>(line), k, 0, 0, QRect()});
        }
        return rows;
    }

    std::vector<Row> drawn;
    QRect clip = QRect(0, INT_MIN / 2, 1, INT_MAX); // none

private:
    std::vector<long> m_starts;
    long m_width;
    std::vector<int> m_heights;
    int m_unit;
};

// Rows taller than the page (lines in a huge font) are printed alone, cut to the page.
TEST(PrintPager, EveryRowIsPrintedOnceInOrderWhateverTheLinesAndPages) {
    const struct {
        std::vector<long> lines;
        std::vector<int> heights; // of each line's rows; none: all 10
    } texts[] = {
        {{2000 * 7}, {}},                         // one long line
        {{3, 50, 1, 1, 29, 700, 2, 7, 8, 6}, {}}, // a mix, with rows filled exactly
        {{7, 14, 21, 1, 1, 1, 300, 13}, {}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {}},
        {{3, 50, 1, 1, 29, 700, 2, 7, 8, 6}, {10, 30, 10, 20, 10, 10, 90, 10, 25, 10}},
        {{7, 140, 21, 1, 300, 13}, {20, 10, 100, 10, 30, 10}},
    };
    for (const auto& t : texts) {
        for (int rowsPerPage : {1, 2, 3, 5, 8}) {
            for (int slack : {0, 4}) { // the page need not be a whole number of rows high
                ComponentLike layout(t.lines, 7, 10, t.heights);
                CPrintPager pager;
                const QRect render(5, 20, 100, rowsPerPage * 10 + slack);
                long pos = 0;
                int pages = 0;
                while (pos < layout.Length() && pages < 100000) {
                    const size_t before = layout.drawn.size();
                    layout.clip = QRect(0, INT_MIN / 2, 1, INT_MAX);
                    const long next = pager.FormatPage(layout, true, render, pos, layout.Length());
                    ASSERT_GT(next, pos);
                    const size_t rows = layout.drawn.size() - before;
                    EXPECT_LE(rows, static_cast<size_t>(rowsPerPage));
                    for (size_t k = before; k < layout.drawn.size(); ++k) {
                        const auto& row = layout.drawn[k];
                        if (row.top < render.top() || row.bottom > render.bottom() + 1) {
                            // Taller than the page: alone, its foot at the page's, cut to it.
                            EXPECT_EQ(rows, 1u);
                            EXPECT_EQ(row.bottom, render.bottom() + 1);
                            EXPECT_EQ(row.clip, render);
                        }
                    }
                    pos = next;
                    ++pages;
                }
                EXPECT_EQ(pos, layout.Length());
                EXPECT_TRUE(layout.drawn == layout.AllRows())
                    << t.lines.size() << " lines, " << rowsPerPage << " rows a page";
            }
        }
    }
}

TEST(PrintPager, APageStartingAnywhereInALineEndsWhereItsRowsEnd) {
    ComponentLike layout({100, 5, 60}, 10, 10);
    const QRect render(0, 0, 100, 30); // three rows
    const struct {
        long from, to;
    } cases[] = {{0, 30}, {30, 60}, {80, 105}, {90, 115}, {100, 105 + 20}, {145, 165}};
    for (const auto& c : cases) {
        CPrintPager pager; // nothing learnt from a page before
        EXPECT_EQ(pager.FormatPage(layout, false, render, c.from, layout.Length()), c.to) << c.from;
    }
}

// Rows all taller than the page, or, where lines have their own heights, one too tall to be
// measured (over 64 M pixels), print nothing; a row of 64 M pixels still prints.
TEST(PrintPager, APageWithNoRoomForARowPrintsNothing) {
    ComponentLike same({40}, 10, 10);
    CPrintPager pager;
    EXPECT_EQ(pager.FormatPage(same, true, QRect(0, 0, 100, 9), 0, 40), 0);
    EXPECT_TRUE(same.drawn.empty());
    ComponentLike own({5, 5}, 10, 10, {10, (1 << 26) + 1});
    const QRect page(0, 0, 100, 30);
    EXPECT_EQ(pager.FormatPage(own, true, page, 0, 10), 5);
    EXPECT_EQ(pager.FormatPage(own, true, page, 5, 10), 5);
    EXPECT_EQ(own.drawn.size(), 1u);
    // One pixel lower, the row is measured and printed alone, its foot at the page's.
    ComponentLike tallest({5, 5}, 10, 10, {10, 1 << 26});
    CPrintPager fresh;
    EXPECT_EQ(fresh.FormatPage(tallest, true, page, 0, 10), 5);
    EXPECT_EQ(fresh.FormatPage(tallest, true, page, 5, 10), 10);
    ASSERT_EQ(tallest.drawn.size(), 2u);
    EXPECT_EQ(tallest.drawn[1].bottom, page.bottom() + 1);
}
} // namespace
