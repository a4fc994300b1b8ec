/*
 * Maps each Lens to its display text and back, and to the backend's default device for its camera
 * type and position. The lens lists built from the backend are asked for afresh on each call.
 */
#include "Lens.h"

namespace velk {

const QList<Lens>& allLenses() {
    // Built once on first use and shared by every caller.
    static const QList<Lens> lenses{Lens::front, Lens::wide, Lens::ultra, Lens::tele};
    return lenses;
}

QString rawText(Lens lens) {
    switch (lens) {
    case Lens::front:
        return QStringLiteral("Front");
    case Lens::wide:
        return QStringLiteral("Rear main");
    case Lens::ultra:
        return QStringLiteral("Ultra-wide");
    case Lens::tele:
        return QStringLiteral("Telephoto");
    }
    // Reached only for a value outside the four named lenses; gives empty text.
    return {};
}

std::optional<Lens> lensFromText(const QString& text) {
    for (Lens lens : allLenses()) {
        // An exact, case-sensitive match, so "rear main" gives none.
        if (rawText(lens) == text)
            return lens;
    }
    return std::nullopt;
}

std::optional<CameraDevice> captureDevice(Lens lens, const CameraBackend& backend) {
    switch (lens) {
    case Lens::front:
        // The front and rear main cameras are both wide-angle and differ only by position.
        return backend.defaultDevice(CameraType::wideAngle, CameraPosition::front);
    case Lens::wide:
        return backend.defaultDevice(CameraType::wideAngle, CameraPosition::back);
    case Lens::ultra:
        return backend.defaultDevice(CameraType::ultraWide, CameraPosition::back);
    case Lens::tele:
        return backend.defaultDevice(CameraType::telephoto, CameraPosition::back);
    }
    return std::nullopt;
}

QList<Lens> extraLenses(const CameraBackend& backend) {
    QList<Lens> lenses;
    // The rear main lens is never an extra lens; ultra-wide always comes before telephoto.
    for (Lens lens : {Lens::ultra, Lens::tele}) {
        if (captureDevice(lens, backend))
            lenses.append(lens);
    }
    return lenses;
}

} // namespace velk
