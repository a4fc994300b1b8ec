#include "platform/linux/camera/LinuxCameraList.h"

#include <QCamera>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QMutex>
#include <QThread>

namespace velk {

// The list as its worker reaches it: cleared when the list goes, so a listing that ends after
// that (one the list stopped waiting for) posts nothing.
struct LinuxCameraList::Link {
    QMutex mutex;
    LinuxCameraList* list = nullptr;
};

// Lists on the list's thread. The media backend is loaded there by the first listing, so its device
// watch runs on that thread's event loop, and later listings read the backend's list on the same
// thread that changes it.
class LinuxCameraList::Worker : public QObject {
public:
    Worker(std::shared_ptr<Link> link, Lister lister, bool watch)
        : m_link(std::move(link))
        , m_lister(std::move(lister))
        , m_watch(watch) {}

    void list() {
        const CameraListing listing = m_lister();
        if (m_watch && !m_devices) {
            m_devices = new QMediaDevices(this);
            connect(m_devices, &QMediaDevices::videoInputsChanged, this, &Worker::list);
        }
        const QMutexLocker lock(&m_link->mutex);
        if (LinuxCameraList* list = m_link->list)
            QMetaObject::invokeMethod(
                list, [list, listing] { list->take(listing); }, Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Link> m_link;
    Lister m_lister;
    bool m_watch;
    QMediaDevices* m_devices = nullptr;
};

LinuxCameraList::LinuxCameraList(QObject* parent)
    : LinuxCameraList(listCameras, true, stopDeadline, parent) {}

LinuxCameraList::LinuxCameraList(Lister lister, QObject* parent, std::chrono::milliseconds stopWithin)
    : LinuxCameraList(std::move(lister), false, stopWithin, parent) {}

LinuxCameraList::LinuxCameraList(Lister lister, bool watch, std::chrono::milliseconds stopWithin,
                                 QObject* parent)
    : QObject(parent)
    , m_stopWithin(stopWithin)
    , m_link(std::make_shared<Link>())
    , m_thread(new QThread)
    , m_worker(new Worker(m_link, std::move(lister), watch)) {
    m_link->list = this;
    m_thread->setObjectName(QStringLiteral("velk.cameras"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
    relist();
}

LinuxCameraList::~LinuxCameraList() {
    {
        const QMutexLocker lock(&m_link->mutex);
        m_link->list = nullptr;
    }
    // A listing under way is waited for until the deadline; what it posted here is dropped with
    // this object.
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(m_stopWithin))) {
        delete m_worker;
        delete m_thread;
        return;
    }
    // Stuck: the thread and its worker end whenever the listing returns.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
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
