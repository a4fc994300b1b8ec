#include "platform/linux/camera/LinuxCameraList.h"

#include <QCamera>
#include <QMediaDevices>
#include <QThread>

namespace velk {

// Lists on the list's thread. The media backend is loaded there by the first listing, so its device
// watch runs on that thread's event loop, and later listings read the backend's list on the same
// thread that changes it.
class LinuxCameraList::Worker : public QObject {
public:
    Worker(LinuxCameraList& list, Lister lister, bool watch)
        : m_list(list)
        , m_lister(std::move(lister))
        , m_watch(watch) {}

    void list() {
        const CameraListing listing = m_lister();
        if (m_watch && !m_devices) {
            m_devices = new QMediaDevices(this);
            connect(m_devices, &QMediaDevices::videoInputsChanged, this, &Worker::list);
        }
        // The list outlives this thread (it stops the thread before it goes).
        QMetaObject::invokeMethod(
            &m_list, [list = &m_list, listing] { list->take(listing); }, Qt::QueuedConnection);
    }

private:
    LinuxCameraList& m_list;
    Lister m_lister;
    bool m_watch;
    QMediaDevices* m_devices = nullptr;
};

LinuxCameraList::LinuxCameraList(QObject* parent)
    : LinuxCameraList(listCameras, true, parent) {}

LinuxCameraList::LinuxCameraList(Lister lister, QObject* parent)
    : LinuxCameraList(std::move(lister), false, parent) {}

LinuxCameraList::LinuxCameraList(Lister lister, bool watch, QObject* parent)
    : QObject(parent)
    , m_thread(new QThread(this))
    , m_worker(new Worker(*this, std::move(lister), watch)) {
    m_thread->setObjectName(QStringLiteral("velk.cameras"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
    relist();
}

LinuxCameraList::~LinuxCameraList() {
    // A listing under way is finished first; what it posts here is dropped with this object.
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

CameraListing LinuxCameraList::listCameras() {
    CameraListing listing;
    listing.devices = QMediaDevices::videoInputs();
    for (const QCameraDevice& device : listing.devices) {
        if (device.isDefault()) {
            listing.defaultDevice = device;
            break;
        }
    }
    if (listing.defaultDevice.isNull() && !listing.devices.isEmpty())
        listing.defaultDevice = listing.devices.first();
    if (!listing.defaultDevice.isNull()) {
        const QCamera camera(listing.defaultDevice);
        listing.defaultWorks = camera.isAvailable() && camera.error() == QCamera::NoError;
    }
    return listing;
}

QCameraDevice LinuxCameraList::device(const QString& id) const {
    for (const QCameraDevice& device : m_listing.devices) {
        if (QString::fromUtf8(device.id()) == id)
            return device;
    }
    return {};
}

void LinuxCameraList::relist() {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->list(); }, Qt::QueuedConnection);
}

void LinuxCameraList::take(const CameraListing& listing) {
    m_listing = listing;
    m_listed = true;
    emit changed();
}

} // namespace velk
