// A library planted as a Qt platform plugin in a folder the user runs `zorvek *` in: loading it
// leaves a mark beside it, which must never happen.
#include <QObject>

#include <cstdio>

namespace {
__attribute__((constructor)) void LeaveMark() {
    if (std::FILE* mark = std::fopen("planted-plugin-ran", "w"))
        std::fclose(mark);
}
} // namespace

class CPlantedPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                          "plantedplugin.json")
};

#include "plantedplugin.moc"
