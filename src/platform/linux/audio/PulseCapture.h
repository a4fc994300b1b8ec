#pragma once

#include "platform/AudioSession.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct pa_mainloop_api;
struct pa_stream;
struct pa_time_event;
struct timeval;

namespace velk {

class PulseConnection;

// Capture of one PulseAudio source through a record stream on the connection's loop, asking for
// fragments of one tap block, so the first block arrives as soon as the source delivers it (left
// to the server, the fragment is about 2 s). The stream stays on its source: the server may not
// move it elsewhere (a fallback source, a monitor), and a move, a suspend or the source's removal
// ends the capture as an input lost; a stream that gives no data for `stallLimitUsec` (before its
// first data, `firstDataLimitUsec`) ends as a server that does not answer. The tap's handler and the end
// handler run on libpulse's thread with the loop locked; `stop` and `removeTap` take the lock, so they return
// only once no handler runs.
class PulseCapture final : public AudioCapture {
public:
    // A source delivers a block every few tens of milliseconds; this long without one is a stall.
    static constexpr std::uint64_t stallLimitUsec = 2'000'000;
    // The first block may take about 2 s (a source still at a longer latency asked for before).
    static constexpr std::uint64_t firstDataLimitUsec = 5'000'000;

    // `source` in `format` (its own rate and channels); a rate of 0: there is no input.
    PulseCapture(std::shared_ptr<PulseConnection> connection, QString source, AudioFormat format);
    ~PulseCapture() override;
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    AudioFormat inputFormat() const override { return m_format; }
    void installTap(int bufferFrames, Handler handler) override;
    void setEndHandler(EndHandler handler) override;
    void removeTap() override;
    std::optional<QString> start() override;
    void stop() override;

private:
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    static void onState(pa_stream* stream, void* self);
    static void onMoved(pa_stream* stream, void* self);
    static void onSuspended(pa_stream* stream, void* self);
    static void onStall(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* self);
    void armStallTimer(std::uint64_t limitUsec);
    void end(End why);
    void dropStream();
    void deliverBlocks();

    std::shared_ptr<PulseConnection> m_connection;
    QString m_source;
    AudioFormat m_format;
    // Used on libpulse's thread, and elsewhere only with the loop locked.
    int m_tapFrames = 2048;
    Handler m_handler;
    EndHandler m_endHandler;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_stallTimer = nullptr;
    std::vector<float> m_pending;
};

} // namespace velk
