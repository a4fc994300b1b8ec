#pragma once

#include <QString>

namespace velk {

// Says why the app does not start, or cannot go on, to an operator who may have started it from a
// launcher and sees no standard error: the sentence on standard error, then in an alert window.
// Returns once the alert is closed. Main thread, with the application made.
//
// With VELK_CLOSE_ALERTS set (a program that starts the app and checks what it said), the alert,
// once shown, is written to standard output as "alert: SENTENCE" and closed.
void tellRefusal(const QString& sentence);

} // namespace velk
