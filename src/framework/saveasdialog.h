// Save As: the file dialog, with the encoding and the line ends the file is to be written in.
#pragma once

#include "text/bytetext.h"
#include "text/textencoding.h"

#include <QFileDialog>

#include <optional>
#include <vector>

class QComboBox;

// How a text is to be written: its encoding, and its line ends (none: as the text has them).
struct SaveFormat {
    FileEncoding encoding;
    std::optional<LineEnd> lineEnd;
};

// Asks before replacing a file as Qt's dialog does, but names the file a link leads to: that is
// the one replaced.
class CSaveAsDialog : public QFileDialog {
    Q_OBJECT
public:
    // Without a format, the dialog asks for the name alone.
    CSaveAsDialog(QWidget* parent, const QString& initialPath, const QString& filter,
                  const SaveFormat* format);
    SaveFormat GetFormat() const;
    void accept() override;

    QComboBox* m_pEncoding = nullptr;
    QComboBox* m_pLineEnds = nullptr;

private:
    std::vector<FileEncoding> m_encodings;
};
