/*
 * Routes the program's dialogs through one CUiServices object. Ui returns the object given to
 * SetUi or, when none is set, a built-in CQtUiServices that opens Qt dialogs. Every dialog here is
 * parented by DialogParent. Message boxes take the title given to SetAppTitle. MessageBox turns
 * MB_ flag values into QMessageBox buttons and icons and returns ID values.
 */
#include "framework/uiservices.h"

#include "framework/filename.h"
#include "framework/fontdialog.h"
#include "framework/messages.h"
#include "framework/saveasdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
// Null selects the built-in Qt services; SetUi(nullptr) restores them.
CUiServices* g_ui = nullptr;
QString g_appTitle;

QString FileFilter() { return QString::fromUtf8(Str::AllFilesFilter); }
} // namespace

CUiServices& Ui() {
    // Constructed on the first call even when g_ui is already set.
    static CQtUiServices qt;
    return g_ui ? *g_ui : qt;
}

void SetUi(CUiServices* ui) { g_ui = ui; }

void SetAppTitle(const QString& title) { g_appTitle = title; }

// Prefers the active window, then the first visible main window; null leaves the dialog without a
// parent.
QWidget* DialogParent() {
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QMainWindow"))
            return w;
    return nullptr;
}

int CQtUiServices::MessageBox(const QString& text, unsigned flags) {
    QMessageBox box(DialogParent());
    box.setWindowTitle(g_appTitle);
    box.setText(text);
    // flags & 0xF0 picks the icon and flags & 0xF the button set, so one value carries both; other
    // icon values show none.
    if ((flags & 0xF0) == MB_ICONEXCLAMATION)
        box.setIcon(QMessageBox::Warning);
    else if ((flags & 0xF0) == MB_ICONINFORMATION)
        box.setIcon(QMessageBox::Information);
    else if ((flags & 0xF0) == MB_ICONQUESTION)
        box.setIcon(QMessageBox::Question);
    if ((flags & 0xF) == MB_YESNOCANCEL) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // MB_DEFBUTTON2 makes No the default, e.g. for a question where Yes would replace
        // something.
        box.setDefaultButton((flags & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
    } else if ((flags & 0xF) == MB_YESNODISCARD) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard);
        box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
        box.setDefaultButton(QMessageBox::Yes);
        // Escape answers No here, never Discard.
        box.setEscapeButton(QMessageBox::No);
    } else if ((flags & 0xF) == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton((flags & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The OK button, or any result not listed, gives IDOK.
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Discard: return IDDISCARD;
    default: return IDOK;
    }
}

void CQtUiServices::MessageBeep(unsigned) { QApplication::beep(); }

QString CQtUiServices::GetOpenFileName(const QString& title, const QString& folder) {
    return ResolveDecodedPath(
        QFileDialog::getOpenFileName(DialogParent(), title, folder, FileFilter()));
}

QString CQtUiServices::GetSaveFileName(const QString& initialPath, SaveFormat* format) {
    CSaveAsDialog dialog(DialogParent(), initialPath, FileFilter(), format);
    // On cancel, or with no file selected, the result is empty and *format is left untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (format)
        *format = dialog.GetFormat();
    return ResolveDecodedPath(dialog.selectedFiles().front());
}

int CQtUiServices::DoModal(QDialog& dialog) { return dialog.exec(); }

bool CQtUiServices::PageSetup(QPrinter& printer) {
    QPageSetupDialog dialog(&printer, DialogParent());
    return dialog.exec() == QDialog::Accepted;
}

bool CQtUiServices::PrintDialog(QPrinter& printer) {
    QPrintDialog dialog(&printer, DialogParent());
    return dialog.exec() == QDialog::Accepted;
}

void CQtUiServices::PrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog dialog(&printer, DialogParent());
    // Capturing paint by reference holds because exec blocks until the dialog closes, within this
    // call.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&paint](QPrinter* target) { paint(*target); });
    dialog.exec();
}

bool CQtUiServices::ChooseFont(QFont& font, QColor& color) {
    CFontDialog dialog(font, color, DialogParent());
    // On cancel, font and color keep the values passed in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = dialog.GetFont();
    color = dialog.GetColor();
    return true;
}
