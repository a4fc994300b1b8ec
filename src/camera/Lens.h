#pragma once

#include "platform/CameraBackend.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace velk {

// The camera lenses a test can ask for.
enum class Lens { front, wide, ultra, tele };

// Every lens, in the order above.
const QList<Lens>& allLenses();

QString rawText(Lens lens);
// The lens whose raw text is exactly `text`; none for any other text.
std::optional<Lens> lensFromText(const QString& text);

inline size_t qHash(Lens lens, size_t seed = 0) {
    return qHash(rawText(lens), seed);
}

// The phone's camera for that lens; none when the phone lacks it.
std::optional<CameraDevice> captureDevice(Lens lens, const CameraBackend& backend);

// The extra rear lenses the phone has, ultra-wide first; looked up afresh at every call.
QList<Lens> extraLenses(const CameraBackend& backend);

} // namespace velk
