#pragma once

#include "Lens.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace velk {

class CameraBackend;
class CameraSession;
class Clock;
class Storage;
struct Platform;

// The camera engine of one camera test screen: one capture session with a photo and a movie output,
// configured for one lens at a time. It publishes the last photo with its analysis, the focus lens
// position, the recording state, the last movie and whether camera access was refused. Every field
// is read and written on the main thread; the photo is analysed on a worker.
class CamLab : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QString info READ info NOTIFY infoChanged)
    Q_PROPERTY(float lensPos READ lensPos NOTIFY lensPosChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(QUrl movieURL READ movieURL NOTIFY movieURLChanged)
    Q_PROPERTY(int movieNumber READ movieNumber NOTIFY movieNumberChanged)
    Q_PROPERTY(bool denied READ denied NOTIFY deniedChanged)
    Q_PROPERTY(QString recordingError READ recordingError NOTIFY recordingErrorChanged)

public:
    // The movie file's name in the app's temporary directory.
    static inline const QString movieFileName = QStringLiteral("velk-test.mov");

    explicit CamLab(Platform& platform, QObject* parent = nullptr);
    ~CamLab() override;

    CameraSession& session() const { return *m_session; }

    // The last photo; null when none. A screen may clear it (a null image).
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QString info() const { return m_info; }
    float lensPos() const { return m_lensPos; }
    bool recording() const { return m_recording; }
    // The file of the last recording that ended well; empty when none.
    QUrl movieURL() const { return m_movieURL; }
    // The number of that recording (1 for the engine's first); 0 when none. Changes once per
    // recording that ends well, also when the file name stays the same.
    int movieNumber() const { return m_movieNumber; }
    bool denied() const { return m_denied; }
    // Why the last recording failed; empty when it did not (and while a recording runs).
    QString recordingError() const { return m_recordingError; }
    // The last configuration found no camera for its lens (`info` then says so).
    bool lensMissing() const { return m_lensMissing; }
    // The last configuration asked for audio and found no microphone to add.
    bool microphoneMissing() const { return m_microphoneMissing; }
    // The device of the last lens configured; none before.
    std::optional<CameraDevice> device() const { return m_device; }

    // Asks for camera access, then configures the session for `lens` and starts it.
    void start(Lens lens, bool withAudio = false);
    // Ends a recording, switches the torch off, stops the session and stops watching the lens.
    void stop();
    void setTorch(bool on);
    // Takes one photo, with flash when asked and supported; false when the session cannot take it
    // now. A photo counts for the lens it was taken with: one that comes after the engine was
    // started with another lens publishes nothing (the last photo and its line stay).
    bool capture(bool flash);
    // One automatic focus pass at a point of interest (0 to 1 on both axes of the camera's picture).
    void focus(QPointF point);
    // A movie of five seconds to the temporary movie file; ignored while one is being recorded.
    void recordFiveSeconds();

signals:
    void imageChanged();
    void infoChanged();
    void lensPosChanged();
    void recordingChanged();
    void movieURLChanged();
    void movieNumberChanged();
    void deniedChanged();
    void recordingErrorChanged();
    // A configuration of the session was applied (also one that found the lens missing), or the
    // session started or stopped running: what the camera offers may read differently now.
    void sessionChanged();

private:
    void configureWhenListed(Lens lens, bool withAudio);
    void configure(Lens lens, bool withAudio);
    void observeLensPosition(const QString& deviceId);
    void readLensPosition(const QString& deviceId);
    void handlePhoto(int request, const QByteArray& fileData);
    void showPhoto(const QImage& picture, const QString& info);
    void recordingFinished(const QString& error);
    void setInfo(const QString& info);
    void setRecordingError(const QString& error);
    void setRecording(bool recording);

    CameraBackend& m_backend;
    Clock& m_clock;
    Storage& m_storage;
    std::unique_ptr<CameraSession> m_session;

    QImage m_image;
    QString m_info;
    float m_lensPos = 0;
    bool m_recording = false;
    QUrl m_movieURL;
    int m_movieNumber = 0;
    bool m_denied = false;
    QString m_recordingError;
    bool m_lensMissing = false;
    bool m_microphoneMissing = false;
    std::optional<CameraDevice> m_device;
    // The lens of the last start, and the lens the session holds (none while it holds no camera).
    std::optional<Lens> m_lens;
    std::optional<Lens> m_configuredLens;
    // The lens of each photo request taken and not yet answered.
    QHash<int, Lens> m_photoLenses;
    // Waits for the camera listing when a start came before it.
    QMetaObject::Connection m_listing;
    // The device whose lens position is watched (none when not watching).
    std::optional<QString> m_observed;
    // The number of the recording under way, or of the last one started.
    int m_recordingNumber = 0;
    // The file of the recording under way, or of the last one started.
    QString m_moviePath;
};

} // namespace velk
