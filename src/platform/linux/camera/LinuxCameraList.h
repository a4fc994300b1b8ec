#pragma once

#include <QCameraDevice>
#include <QList>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class QThread;

namespace velk {

// The cameras of this machine at one moment, as Qt Multimedia lists them.
struct CameraListing {
    QList<QCameraDevice> devices;
    // The camera the system uses by default; null when there is none.
    QCameraDevice defaultDevice;
    // Whether that camera can be opened at all.
    bool defaultWorks = false;
};

// The machine's cameras, listed on a thread of their own: once at start and again each time the
// system's list changes. The first listing loads the media backend (GStreamer's registry and its
// device probes, about a second on a first start), so the main thread only reads the last listing
// and hears when a new one has come; it never waits for one.
class LinuxCameraList : public QObject {
    Q_OBJECT

public:
    using Lister = std::function<CameraListing()>;

    // How long the list waits, when it goes, for a listing under way (a camera driver or a first
    // scan of the media backend's plugins that stalls): past it the listing is left to end on its
    // own and what it finds is dropped, so closing the app never hangs on it.
    static constexpr std::chrono::milliseconds stopDeadline{2000};

    // Lists this machine's cameras and watches the system's list.
    explicit LinuxCameraList(QObject* parent = nullptr);
    // Lists with `lister` (on the list's thread) and watches nothing.
    explicit LinuxCameraList(Lister lister, QObject* parent = nullptr,
                             std::chrono::milliseconds stopWithin = stopDeadline);
    ~LinuxCameraList() override;

    // The cameras as Qt Multimedia lists them now; slow the first time it runs in a process.
    static CameraListing listCameras();

    // Whether a first listing has come; before, no camera is known.
    bool isListed() const { return m_listed; }
    const CameraListing& listing() const { return m_listing; }
    // The listed camera with that id; null when none is.
    QCameraDevice device(const QString& id) const;

    // Lists again, as on a change of the system's cameras.
    void relist();

signals:
    // A new listing has come.
    void changed();

private:
    class Worker;

    struct Link;

    LinuxCameraList(Lister lister, bool watch, std::chrono::milliseconds stopWithin, QObject* parent);
    void take(const CameraListing& listing);

    std::chrono::milliseconds m_stopWithin;
    std::shared_ptr<Link> m_link;
    QThread* m_thread;
    Worker* m_worker;
    CameraListing m_listing;
    bool m_listed = false;
};

} // namespace velk
