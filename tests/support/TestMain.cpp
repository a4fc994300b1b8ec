/*
 * Prepares the process before QApplication exists: an offscreen display unless one was chosen, one
 * private temporary home for settings, caches, data and temporary files, and where shared test
 * data is found and whether it must be there.
 */
#include "TestMain.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace velk::test {

void prepareTestEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends; removed then.
    static QTemporaryDir home;
    // HOME, each XDG directory and TMPDIR all point inside this one directory, so anything reading
    // them writes there and goes with it.
    const QString root = home.path();
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("TMPDIR", QFile::encodeName(root));
    QStandardPaths::setTestModeEnabled(true);
}

QString sharedDataDirectory() {
    const QString fromEnvironment = qEnvironmentVariable("VELK_TEST_DATA");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Without VELK_TEST_DATA, the path is built from the source directory compiled into the
    // binary.
    return QStringLiteral(VELK_SOURCE_DIR "/../shared/data");
}

bool sharedDataRequired() {
    return qEnvironmentVariableIsSet("CI");
}

} // namespace velk::test
