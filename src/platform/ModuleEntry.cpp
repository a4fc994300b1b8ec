#include "ModuleEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace velk {

namespace {

bool isWithin(const QString& path, const QString& directory) {
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(directory).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() && (inner == outer || inner.startsWith(outer + u'/'));
}

} // namespace

QStringList moduleCandidates(const QString& builtPath, const QString& buildDirectory,
                             const QString& programDirectory, const QString& moduleFolder) {
    QStringList candidates;
    if (isWithin(programDirectory, buildDirectory))
        candidates.append(builtPath);
    const QString installed = QDir::cleanPath(
        QDir(programDirectory).filePath(moduleFolder + u'/' + QFileInfo(builtPath).fileName()));
    if (!candidates.contains(installed))
        candidates.append(installed);
    return candidates;
}

QFunctionPointer resolveModuleEntry(const QString& builtPath, const char* symbol, QString* error) {
    const QStringList candidates =
        moduleCandidates(builtPath, QStringLiteral(VELK_BUILD_DIRECTORY),
                         QCoreApplication::applicationDirPath(), QStringLiteral(VELK_MODULE_FOLDER));
    QStringList failures;
    for (const QString& candidate : candidates) {
        if (!QFile::exists(candidate))
            continue;
        // Never unloaded: what it made may live until the app ends.
        auto* library = new QLibrary(candidate);
        if (const QFunctionPointer entry = library->resolve(symbol))
            return entry;
        failures.append(candidate + QStringLiteral(": ") + library->errorString());
        delete library;
    }
    if (error)
        *error = failures.isEmpty() ? QStringLiteral("%1 not found").arg(QFileInfo(builtPath).fileName())
                                    : failures.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace velk
