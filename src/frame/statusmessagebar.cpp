/*
 * Runs the status bar: a message pane on the left, with indicator panes and an optional progress
 * bar after it. The panes live in two parallel vectors, m_panes and m_ids, filled by
 * SetIndicators. Index 0 is always the message pane, with id 0, so SetIndicators must run before
 * any message can appear. A message stays until a timer, held in m_nTimer (-1 when none runs),
 * puts the idle text back. Long messages are shortened by FittedMessage each time the pane paints.
 */
#include "frame/statusmessagebar.h"

#include "framework/uiservices.h"
#include "resources/strings.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

namespace {
// The message pane: as wide as the bar leaves it, whatever it says. A message longer than that is
// shortened (its whole text in the tool tip), so that a long path never widens the window.
class CMessagePane : public QLabel {
public:
    using QLabel::QLabel;

    // A minimum width of 0 lets the layout give the pane only the room left over, so no text can
    // widen the bar; the label's height is kept.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect room = contentsRect();
        const QString shown = FittedMessage(text(), fontMetrics(), room.width());
        // The tool tip holds the whole text only when the shown text was shortened, and is cleared
        // otherwise.
        setToolTip(shown == text() ? QString() : text());
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(room, static_cast<int>(alignment()), shown);
    }
};
} // namespace

QString FittedMessage(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The paths in it are shortened in their middle, the longest first, as far as needed.
    static const QRegularExpression path(QStringLiteral("(?:^|(?<=[\\s\"'(]))/[^\\s\"')]+"));
    // Paths are found in the original text: at the start or after whitespace, a quote or "(",
    // running until whitespace, a quote or ")".
    QString fitted = text;
    std::vector<QRegularExpressionMatch> paths;
    for (auto it = path.globalMatch(text); it.hasNext();)
        paths.push_back(it.next());
    // Longest first, so that as few paths as possible are shortened.
    std::sort(paths.begin(), paths.end(),
              [](const auto& a, const auto& b) { return a.capturedLength() > b.capturedLength(); });
    for (const QRegularExpressionMatch& m : paths) {
        // The path is looked up again in the current text, since earlier replacements may have
        // moved it.
        const qsizetype at = fitted.indexOf(m.captured());
        // The path gets whatever the rest leaves. Example: width 300, text 420 wide, path 200
        // wide: others is 220, so the path is elided to at most 80.
        const int others = metrics.horizontalAdvance(fitted) -
                           metrics.horizontalAdvance(m.captured());
        const QString shorter =
            metrics.elidedText(m.captured(), Qt::ElideMiddle, std::max(0, width - others));
        // With no room left the elided path can be empty or one character; a lone ellipsis then
        // stands for it.
        fitted.replace(at, m.capturedLength(), shorter.size() > 1 ? shorter : QStringLiteral("…"));
        if (metrics.horizontalAdvance(fitted) <= width)
            return fitted;
    }
    // Still too long: the words that fit, whole, and an ellipsis.
    const QString ellipsis = QStringLiteral(" …");
    qsizetype cut = fitted.size();
    // Steps back from one space to the one before it; a space at index 0 ends the search.
    while ((cut = fitted.lastIndexOf(QLatin1Char(' '), cut - 1)) > 0)
        if (metrics.horizontalAdvance(fitted.left(cut) + ellipsis) <= width)
            return fitted.left(cut) + ellipsis;
    // No word boundary fits, so the text is elided at its right end.
    return metrics.elidedText(fitted, Qt::ElideRight, width);
}

CStatusMessageBar::CStatusMessageBar(QWidget* parent)
    : QStatusBar(parent), m_strIdleText(QString::fromUtf8(Str::Ready)) {
    setSizeGripEnabled(true);
}

void CStatusMessageBar::SetIndicators(const std::vector<std::pair<int, QString>>& indicators) {
    // Stretch 1 gives the message pane the spare width; the indicators are permanent widgets to
    // its right.
    auto* message = new CMessagePane(m_strIdleText, this);
    addWidget(message, 1);
    m_panes.push_back(message);
    m_ids.push_back(0);
    for (const auto& [id, sample] : indicators) {
        auto* pane = new QLabel(sample, this);
        pane->setAlignment(Qt::AlignCenter);
        // Sized for its sample plus a margin, so the pane keeps its width as its text changes.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(sample) + 8);
        addPermanentWidget(pane);
        m_panes.push_back(pane);
        m_ids.push_back(id);
    }
}

void CStatusMessageBar::SetClickable(int id, const QString& tip) {
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_ids[i] != id)
            continue;
        m_panes[i]->setToolTip(tip);
        m_panes[i]->setCursor(Qt::PointingHandCursor);
        // Clicks on this pane now reach eventFilter below.
        m_panes[i]->installEventFilter(this);
    }
}

bool CStatusMessageBar::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (size_t i = 0; i < m_panes.size(); ++i)
            if (m_panes[i] == watched &&
                m_panes[i]->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) {
                emit PaneClicked(m_ids[i]);
                return true;
            }
    }
    return QStatusBar::eventFilter(watched, e);
}

void CStatusMessageBar::SetProgress(int percent) {
    if (!m_pProgress) {
        m_pProgress = new QProgressBar(this);
        m_pProgress->setRange(0, 100);
        m_pProgress->setMaximumWidth(160);
        m_pProgress->setMaximumHeight(fontMetrics().height());
        // Placed after the message pane, at index 1.
        insertWidget(1, m_pProgress);
    }
    m_pProgress->setVisible(percent >= 0);
    if (percent >= 0)
        m_pProgress->setValue(percent);
}

void CStatusMessageBar::SetPaneText(int index, const QString& text) {
    // Out-of-range indexes are ignored, and the text is set only when it differs.
    if (index >= 0 && index < GetPaneCount() && m_panes[index]->text() != text)
        m_panes[index]->setText(text);
}

void CStatusMessageBar::ShowMessage(const QString& text, bool bBeep) {
    if (m_nTimer != -1) {
        killTimer(m_nTimer);
        m_nTimer = -1; // timer ids are reused: never kill one twice
    }
    const QString shown = text.isNull() ? m_strIdleText : text;
    if (!isHidden()) {
        // Restarted for each message, so each one gets the full period. A zero id means no timer
        // could start, and the message is then not shown.
        m_nTimer = startTimer(static_cast<int>(m_nMessagePeriod));
        if (m_nTimer == 0)
            return;
        SetPaneText(0, shown);
        // Paints now instead of waiting for the event loop.
        repaint(); // visible at once, also while the caller keeps working
        if (bBeep)
            Ui().MessageBeep(MB_ICONEXCLAMATION);
    } else if (bBeep) {
        Ui().MessageBox(shown, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CStatusMessageBar::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_nTimer) {
        QStatusBar::timerEvent(e);
        return;
    }
    // A single shot: the timer is killed as soon as it fires.
    SetPaneText(0, m_strIdleText);
    killTimer(m_nTimer);
    m_nTimer = -1;
}
