/*
 * Builds the Save As dialog on Qt's non-native file dialog. When a format is given, it adds an
 * encoding box and a line-end box below the file-type row, and GetFormat reads them back. The
 * overwrite question is asked in accept instead of by Qt.
 */
#include "framework/saveasdialog.h"

#include "framework/filename.h"
#include "framework/followlinks.h"
#include "framework/uiservices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {
// The line-end choices in the order shown; the first keeps those the text has.
constexpr struct {
    const char* label;
    // std::nullopt marks the choice that keeps the text's own line ends.
    std::optional<LineEnd> lineEnd;
} kLineEnds[] = {
    {"As the file has them", std::nullopt},
    {"LF (Linux, macOS)", LineEnd::Lf},
    {"CRLF (Windows)", LineEnd::CrLf},
    {"CR (classic Mac OS)", LineEnd::Cr},
};
} // namespace

CSaveAsDialog::CSaveAsDialog(QWidget* parent, const QString& initialPath, const QString& filter,
                             const SaveFormat* chosen)
    : QFileDialog(parent, QString(), initialPath, filter), m_encodings(WritableEncodings()) {
    // Qt's own dialog, which has room for the two choices below the file type.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite); // asked in accept()
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Without a format, m_pEncoding and m_pLineEnds stay null.
    if (!chosen)
        return;
    const SaveFormat& format = *chosen;
    m_pEncoding = new QComboBox(this);
    for (const FileEncoding& e : m_encodings)
        m_pEncoding->addItem(QString::fromUtf8(EncodingName(e)));
    // An encoding not in the list selects the first row.
    const auto it = std::find(m_encodings.begin(), m_encodings.end(), format.encoding);
    m_pEncoding->setCurrentIndex(
        it == m_encodings.end() ? 0 : static_cast<int>(it - m_encodings.begin()));
    m_pEncoding->setMaxVisibleItems(16);
    m_pLineEnds = new QComboBox(this);
    for (const auto& choice : kLineEnds) {
        m_pLineEnds->addItem(QString::fromUtf8(choice.label));
        // The line-end values are distinct, so at most one row matches; a nullopt format selects
        // row 0.
        if (choice.lineEnd == format.lineEnd)
            m_pLineEnds->setCurrentIndex(m_pLineEnds->count() - 1);
    }
    auto* encodingLabel = new QLabel(QStringLiteral("&Encoding:"), this);
    encodingLabel->setBuddy(m_pEncoding);
    auto* lineEndsLabel = new QLabel(QStringLiteral("&Line ends:"), this);
    lineEndsLabel->setBuddy(m_pLineEnds);
    // If the dialog's layout is not a grid, the boxes exist but are not placed.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(encodingLabel, row, 0);
        grid->addWidget(m_pEncoding, row, 1);
        grid->addWidget(lineEndsLabel, row + 1, 0);
        grid->addWidget(m_pLineEnds, row + 1, 1);
    }
}

SaveFormat CSaveAsDialog::GetFormat() const {
    SaveFormat format;
    // max(0, …) turns -1 (no row selected) into the first entry.
    format.encoding = m_encodings[static_cast<size_t>(std::max(0, m_pEncoding->currentIndex()))];
    format.lineEnd = kLineEnds[std::max(0, m_pLineEnds->currentIndex())].lineEnd;
    return format;
}

void CSaveAsDialog::accept() {
    const QStringList files = selectedFiles();
    const QString question =
        files.isEmpty() ? QString() : ReplaceQuestion(ResolveDecodedPath(files.front()));
    // No is the default button; any answer but Yes keeps the dialog open.
    if (!question.isEmpty() &&
        Ui().MessageBox(question, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    QFileDialog::accept();
}
