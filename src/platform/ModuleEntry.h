#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velk {

// Where the module built at `builtPath` is looked for by a program in `programDirectory`: where
// the build put it, for a program run from the build tree `buildDirectory`, then in the app's
// module folder, `moduleFolder` relative to the program's folder (the library folder's
// velk-diagnostics, as configured). An installed program never loads a module from a path of the
// machine it was built on.
QStringList moduleCandidates(const QString& builtPath, const QString& buildDirectory,
                             const QString& programDirectory, const QString& moduleFolder);

// Why the file at `path` cannot be a whole shared library of this machine's kind (not one, or cut
// short: smaller than its program headers, the segments they load or its section headers say);
// empty when nothing is wrong. The loader would map a cut file and fault on its missing pages.
QString moduleFileProblem(const QString& path);

// An entry point of one of the app's own modules (`moduleCandidates` for this program and this
// build). A module that loads stays loaded until the app ends. Null when no candidate loads or has
// `symbol`; `error` then says why.
QFunctionPointer resolveModuleEntry(const QString& builtPath, const char* symbol, QString* error = nullptr);

} // namespace velk
