#include "ModuleEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace velk {

QFunctionPointer resolveModuleEntry(const QString& builtPath, const char* symbol, QString* error) {
    const QStringList candidates{
        builtPath,
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("../lib/velk-diagnostics/") + QFileInfo(builtPath).fileName()),
    };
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
