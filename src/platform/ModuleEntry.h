#pragma once

#include <QString>
#include <QtGlobal>

namespace velk {

// An entry point of one of the app's own modules: the module at `builtPath` (where the build put
// it), else the module of that name where an installed app keeps them (lib/velk-diagnostics beside
// the program's bin folder). A module that loads stays loaded until the app ends. Null when no
// candidate loads or has `symbol`; `error` then says why.
QFunctionPointer resolveModuleEntry(const QString& builtPath, const char* symbol, QString* error = nullptr);

} // namespace velk
