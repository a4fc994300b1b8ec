/*
 * Loads the text-recognition module lazily: the first call resolves its `velkMakeTextEngine` entry
 * point and caches the result, a failed lookup included, and `loadTextEngine` calls that entry to
 * build an engine for a Tesseract data directory.
 */
#include "platform/linux/scanning/TextEngine.h"

#include "platform/ModuleEntry.h"

#include <QFile>

namespace velk {

namespace {

using MakeTextEngine = TextEngine* (*)(const char*);

// The module's entry point, looked for once; null when it cannot be loaded.
MakeTextEngine moduleEntry() {
    // A function-local static is initialised once, even with concurrent callers; a failure is
    // warned about once and never retried.
    static const MakeTextEngine entry = [] {
        QString error;
        const auto entry = reinterpret_cast<MakeTextEngine>(
            resolveModuleEntry(QStringLiteral(VELK_TEXT_ENGINE_MODULE), "velkMakeTextEngine", &error));
        if (!entry)
            qWarning("text recognition module: %s", qPrintable(error));
        return entry;
    }();
    return entry;
}

} // namespace

std::unique_ptr<TextEngine> loadTextEngine(const QString& tessdataDirectory) {
    const MakeTextEngine make = moduleEntry();
    // An empty directory gives no engine without calling into the module.
    if (!make || tessdataDirectory.isEmpty())
        return nullptr;
    // The path is passed in the local file-name encoding; the raw pointer is owned from here on,
    // and a null one gives an empty result.
    return std::unique_ptr<TextEngine>(make(QFile::encodeName(tessdataDirectory).constData()));
}

} // namespace velk
