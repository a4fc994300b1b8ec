#include "TextEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace velk {

namespace {

using MakeTextEngine = TextEngine* (*)(const char*);

// The module's entry point, looked for once: beside the build's other targets, then where an
// installed app keeps it. Null when it cannot be loaded.
MakeTextEngine moduleEntry() {
    static const MakeTextEngine entry = [] {
        const QStringList candidates{
            QStringLiteral(VELK_TEXT_ENGINE_MODULE),
            QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral("../lib/velk-diagnostics/") +
                          QFileInfo(QStringLiteral(VELK_TEXT_ENGINE_MODULE)).fileName()),
        };
        for (const QString& candidate : candidates) {
            if (!QFile::exists(candidate))
                continue;
            // Never unloaded: engines made by it may live until the app ends.
            auto* library = new QLibrary(candidate);
            if (auto entry = reinterpret_cast<MakeTextEngine>(library->resolve("velkMakeTextEngine")))
                return entry;
            qWarning("text recognition module %s: %s", qPrintable(candidate),
                     qPrintable(library->errorString()));
            delete library;
        }
        return MakeTextEngine(nullptr);
    }();
    return entry;
}

} // namespace

std::unique_ptr<TextEngine> loadTextEngine(const QString& tessdataDirectory) {
    const MakeTextEngine make = moduleEntry();
    if (!make || tessdataDirectory.isEmpty())
        return nullptr;
    return std::unique_ptr<TextEngine>(make(QFile::encodeName(tessdataDirectory).constData()));
}

} // namespace velk
