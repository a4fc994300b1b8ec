/*
 * Counts the phone's cameras through the backend and turns the count into a display line and a
 * recorded verdict. countCameras asks captureDevice for each rear lens and for the front one, and
 * the other two functions only read the resulting CameraCount, sharing rearNames for the lens
 * list.
 */
#include "CameraCount.h"

#include <QStringList>

namespace velk {

namespace {

// The raw lens texts joined with ", " in the order of count.rear; empty when there is no rear
// lens.
QString rearNames(const CameraCount& count) {
    QStringList names;
    for (Lens lens : count.rear)
        names.append(rawText(lens));
    return names.join(QStringLiteral(", "));
}

} // namespace

CameraCount countCameras(const CameraBackend& backend) {
    CameraCount count;
    // This order fixes the order of the rear names in both the text and the verdict's observation.
    for (Lens lens : {Lens::wide, Lens::ultra, Lens::tele}) {
        if (captureDevice(lens, backend))
            count.rear.append(lens);
    }
    count.front = captureDevice(Lens::front, backend).has_value();
    return count;
}

QString cameraCountText(const CameraCount& count, const QString& machineIdentifier) {
    return QStringLiteral("Rear: ") + rearNames(count) + QStringLiteral(", front: ") +
           (count.front ? QStringLiteral("yes") : QStringLiteral("no")) +
           QStringLiteral(". Compare with the spec sheet of ") + machineIdentifier + QStringLiteral(".");
}

CameraCountVerdict cameraCountVerdict(const CameraCount& count) {
    // For example, two rear lenses and a front camera give "2 rear lens(es) + 1 front".
    const QString value = QString::number(count.rear.size()) + QStringLiteral(" rear lens(es) + ") +
                          QString::number(count.front ? 1 : 0) + QStringLiteral(" front");
    // No rear lens fails whatever the front camera, with an empty observation.
    if (count.rear.isEmpty())
        return {TestStatus::fail, value, {}};
    return {TestStatus::pass, value, rearNames(count)};
}

} // namespace velk
