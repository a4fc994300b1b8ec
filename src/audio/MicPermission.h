#pragma once

#include <QCoro/QCoroTask>

namespace velk {

struct Environment;

// Asks the system for microphone access: true when granted. Continues on the main thread.
QCoro::Task<bool> requestMic(const Environment& env);

} // namespace velk
