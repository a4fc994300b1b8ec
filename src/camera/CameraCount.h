#pragma once

#include "Lens.h"
#include "results/TestStatus.h"

#include <QList>
#include <QString>

namespace velk {

class CameraBackend;

// The lenses the phone reports: the rear ones in the order main, ultra-wide, telephoto, and
// whether it has a front camera.
struct CameraCount {
    QList<Lens> rear;
    bool front = false;
};

// The verdict of the camera count as it is recorded.
struct CameraCountVerdict {
    TestStatus status = TestStatus::fail;
    QString value;
    QString observation;
};

// Looked up afresh at every call; camera access is not needed for it.
CameraCount countCameras(const CameraBackend& backend);

// "Rear: Rear main, Ultra-wide, front: yes. Compare with the spec sheet of <identifier>."
QString cameraCountText(const CameraCount& count, const QString& machineIdentifier);

// PASS with at least one rear lens, FAIL without; the count is never compared with a model table.
CameraCountVerdict cameraCountVerdict(const CameraCount& count);

} // namespace velk
