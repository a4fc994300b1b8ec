/*
 * Scripts the platform audio session for tests: settings calls record their values and succeed,
 * tones and files are only logged in played, and capture buffers are pushed by the test.
 * Recordings and movie players are the real classes. The session links to at most one capture
 * through m_capture: makeCapture detaches the previous one, and the session and capture each clear
 * their link to the other when either goes first. Held permission requests park their coroutine in
 * m_pendingPermissions until answerPermission resumes them.
 */
#include "FakeAudioSession.h"

#include "platform/linux/audio/CafRecording.h"
#include "platform/linux/audio/QtMoviePlayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
#include <cmath>
#include <coroutine>
#include <utility>

namespace velk {

class FakeAudioCapture final : public AudioCapture {
public:
    explicit FakeAudioCapture(FakeAudioSession& session)
        : m_session(&session) {
        // Takes the session's link over from any earlier capture, which makeCapture has already
        // detached.
        session.m_capture = this;
    }
    ~FakeAudioCapture() override {
        // Clears the session's link only if it still names this capture, so an older detached
        // capture leaves the newer one in place.
        if (m_session && m_session->m_capture == this)
            m_session->m_capture = nullptr;
    }

    AudioFormat inputFormat() const override { return m_format; }
    void installTap(int frames, Handler h) override {
        tapFrames = frames;
        handler = std::move(h);
    }
    void setEndHandler(EndHandler h) override { endHandler = std::move(h); }
    void removeTap() override {
        handler = nullptr;
        endHandler = nullptr;
    }
    std::optional<QString> start() override {
        // A set captureStartError makes every start fail and leaves running false.
        if (m_session && m_session->captureStartError)
            return m_session->captureStartError;
        running = true;
        return std::nullopt;
    }
    void stop() override { running = false; }

    void detach() { m_session = nullptr; }

    FakeAudioSession* m_session;
    // Copied from the session when the capture is made, so a later change to inputFormat reaches
    // only captures made after it. m_session is declared first, so it is already set here.
    AudioFormat m_format = m_session->inputFormat;
    Handler handler;
    EndHandler endHandler;
    int tapFrames = 0;
    bool running = false;
};

class FakePlayback final : public AudioPlayback {
public:
    FakePlayback(FakeAudioSession& session, std::size_t index)
        : m_session(&session)
        , m_index(index) {}
    // Destroying a playback counts as stopping it, so its entry in played is marked stopped.
    ~FakePlayback() override { stop(); }
    void stop() override {
        if (m_session && m_index < m_session->played.size())
            m_session->played[m_index].stopped = true;
    }

    // A QPointer, so a playback that outlives the session marks nothing.
    QPointer<FakeAudioSession> m_session;
    std::size_t m_index;
};

// Waits for the test's answer.
struct FakeAudioSession::PendingPermission {
    FakeAudioSession* session;
    std::coroutine_handle<> caller;
    bool granted = false;

    bool await_ready() const noexcept { return false; }
    // The awaiter lives in the suspended coroutine's frame, so the stored pointer stays valid
    // until answerPermission resumes the caller.
    void await_suspend(std::coroutine_handle<> handle) {
        caller = handle;
        session->m_pendingPermissions.push_back(this);
    }
    bool await_resume() const noexcept { return granted; }
};

FakeAudioSession::FakeAudioSession() = default;

FakeAudioSession::~FakeAudioSession() {
    if (m_capture)
        m_capture->detach();
}

void FakeAudioSession::setKnown(bool value) {
    known = value;
    emit devicesChanged();
}

bool FakeAudioSession::setCategory(AudioCategory c, bool speaker) {
    category = c;
    defaultToSpeaker = speaker;
    return true;
}

bool FakeAudioSession::setActive(bool a) {
    active = a;
    return true;
}

bool FakeAudioSession::overrideOutputPort(AudioPortOverride port) {
    portOverride = port;
    return true;
}

bool FakeAudioSession::setPreferredInput(const QString& inputId) {
    preferredInput = inputId;
    return true;
}

bool FakeAudioSession::setPreferredDataSource(const QString& inputId, const QString& dataSourceId) {
    preferredInput = inputId;
    preferredDataSource = dataSourceId;
    return true;
}

QCoro::Task<bool> FakeAudioSession::requestRecordPermission() {
    // Every request is counted. Without holdPermission it answers permission at once; otherwise it
    // waits for answerPermission.
    ++permissionRequests;
    if (!holdPermission)
        co_return permission;
    const bool granted = co_await PendingPermission{this, {}, false};
    co_return granted;
}

void FakeAudioSession::answerPermission(bool granted) {
    // The list is taken before any caller resumes, so a caller that asks again while resuming
    // waits for the next answer instead of getting this one.
    const std::vector<PendingPermission*> waiting = std::exchange(m_pendingPermissions, {});
    for (PendingPermission* pending : waiting) {
        pending->granted = granted;
        pending->caller.resume();
    }
}

std::unique_ptr<AudioCapture> FakeAudioSession::makeCapture() {
    ++capturesMade;
    // The current capture is detached so it no longer touches the session. The new capture
    // registers itself in its constructor.
    if (m_capture)
        m_capture->detach();
    return std::make_unique<FakeAudioCapture>(*this);
}

std::unique_ptr<AudioPlayback> FakeAudioSession::playTone(const StereoBuffer& buffer) {
    if (toneFails)
        return nullptr;
    // Each play appends an entry, and the returned playback keeps that entry's index so it can
    // mark it stopped.
    played.push_back(Played{buffer, {}, 1, false});
    return std::make_unique<FakePlayback>(*this, played.size() - 1);
}

std::unique_ptr<AudioPlayback> FakeAudioSession::playFile(const QString& path, float volume) {
    if (fileFails)
        return nullptr;
    played.push_back(Played{{}, path, volume, false});
    return std::make_unique<FakePlayback>(*this, played.size() - 1);
}

std::unique_ptr<AudioRecording> FakeAudioSession::createRecording(const QString& path, AudioFormat format) {
    return CafRecording::create(path, format);
}

std::unique_ptr<MoviePlayer> FakeAudioSession::makeMoviePlayer() {
    ++moviePlayers;
    return std::make_unique<QtMoviePlayer>([] { return QMediaDevices::defaultAudioOutput(); });
}

bool FakeAudioSession::capturing() const {
    // Needs a live capture that was started and still has its tap. stop or removeTap ends
    // capturing.
    return m_capture && m_capture->running && m_capture->handler;
}

void FakeAudioSession::pushBuffer(const std::vector<float>& interleaved, int channelCount) {
    if (!capturing() || channelCount < 1)
        return;
    // Frames are samples divided by channels, rounded down: 4096 samples on 2 channels make 2048
    // frames.
    AudioBuffer buffer{interleaved.data(), qsizetype(interleaved.size()) / channelCount, channelCount};
    m_capture->handler(buffer);
}

void FakeAudioSession::pushLevel(double db) {
    // Uses the current capture's own format, with at least one channel.
    const int channels = std::max(1, m_capture ? m_capture->m_format.channels : 1);
    // Converts dBFS to linear amplitude: -20 dB gives 0.1 and 0 dB gives 1. Every sample holds
    // this value, so the buffer's level is that amplitude.
    const float amplitude = float(std::pow(10.0, db / 20.0));
    pushBuffer(std::vector<float>(std::size_t(2048 * channels), amplitude), channels);
    // Delivers queued meta-calls, such as queued signals, so the level has reached its receivers
    // when this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void FakeAudioSession::pushLevels(const QList<double>& levels) {
    for (double level : levels)
        pushLevel(level);
}

void FakeAudioSession::endCapture(AudioCapture::End end) {
    // Does nothing unless a capture is running, so a second end is ignored.
    if (!m_capture || !m_capture->running)
        return;
    m_capture->running = false;
    // The end handler is taken out before it runs, so it fires only once even if it ends the
    // capture again.
    if (AudioCapture::EndHandler ended = std::exchange(m_capture->endHandler, nullptr))
        ended(end);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Returns pointers into played, which stay valid only until played next grows.
std::vector<const FakeAudioSession::Played*> FakeAudioSession::tones() const {
    std::vector<const Played*> result;
    for (const Played& p : played) {
        if (p.path.isEmpty())
            result.push_back(&p);
    }
    return result;
}

std::vector<const FakeAudioSession::Played*> FakeAudioSession::files() const {
    std::vector<const Played*> result;
    for (const Played& p : played) {
        if (!p.path.isEmpty())
            result.push_back(&p);
    }
    return result;
}

} // namespace velk
