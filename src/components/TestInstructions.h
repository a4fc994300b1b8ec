#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace velk {

// The one how-to sentence a test card shows under a test's number and name, by test id. Built
// once, on first use, and never changed; plain ASCII, shown verbatim.
const QHash<qint64, QString>& testInstructions();

// The how-to sentence of one test; none for a test that has no sentence.
std::optional<QString> testInstruction(qint64 testId);

} // namespace velk
