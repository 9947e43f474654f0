// The program's entry point.
#include "app/gnuoptions.h"
#include "app/lumettaapp.h"
#include "app/terminationsignals.h"
#include "framework/filename.h"

#include <QApplication>
#include <QIcon>
#include <QList>
#include <QPair>

#include <cstdio>
#include <cstdlib>

CLumettaApp theApp;

namespace {
bool HasDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM");
}

// While the window system is being reached, Qt's messages wait: when it cannot be reached, Qt
// would end with advice to reinstall; one line saying what is wrong serves better.
QtMessageHandler g_qtHandler = nullptr;
QList<QPair<QtMsgType, QString>> g_startMessages;

void HoldStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        g_startMessages.append({type, message});
        return;
    }
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display)
        display = std::getenv("DISPLAY");
    std::fprintf(stderr, "zorvek: cannot open a window: the display %s cannot be reached.\n",
                 display ? display : "(none)");
    std::_Exit(1);
}

void ReleaseStartMessages() {
    qInstallMessageHandler(g_qtHandler);
    for (const auto& [type, message] : g_startMessages)
        g_qtHandler(type, QMessageLogContext(), message);
    g_startMessages.clear();
}
} // namespace

int main(int argc, char* argv[]) {
    QStringList params;
    for (int i = 1; i < argc; ++i)
        params << QString::fromLocal8Bit(argv[i]);
    const GnuOptionsResult gnu = HandleGnuOptions(params);
    if (gnu.handled) {
        std::fputs(gnu.out.toLocal8Bit().constData(), stdout);
        std::fputs(gnu.err.toLocal8Bit().constData(), stderr);
        return gnu.exitCode;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr, "zorvek: no display to open a window on.\n"
                             "Run it from a desktop session, or without one as: "
                             "xvfb-run -a zorvek [FILE]\n");
        return 1;
    }
    // Qt never sees the command line. Its own options name files and folders that it reads
    // and loads (-platformpluginpath, -stylesheet, -session...): `zorvek *` in a folder that
    // someone else filled would let them choose code for it to run. Its settings come from
    // its environment variables (QT_QPA_PLATFORM and the like), which are the user's own.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    g_qtHandler = qInstallMessageHandler(HoldStartMessage);
    QApplication app(qtArgc, qtArgv);
    ReleaseStartMessages();
    QApplication::setApplicationName(QStringLiteral("Zorvek"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVEK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.example.zorvek"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.example.zorvek"),
                                                 QIcon(QStringLiteral(":/icons/zorvek.svg"))));
    // From argv: QApplication's arguments() would turn the bytes of a file name that are no
    // UTF-8 into replacement marks.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << FileNameFromBytes(argv[i]);
    HandTerminationSignalsTo(theApp);
    // A signal during the start (a question asked then, a restore, a long load) ended the loops
    // running then; the main one is not started at all.
    if (theApp.InitInstance(args) && !theApp.IsEnding())
        QApplication::exec();
    return theApp.ExitInstance();
}
