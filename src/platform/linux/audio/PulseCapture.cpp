/*
 * Records one PulseAudio source as 32-bit float samples and hands them to the tap in blocks of a
 * fixed frame count. `start` builds a record stream on the shared connection's loop, wires four
 * stream callbacks and arms a stall timer. `onRead` copies what the server sends into `m_pending`,
 * rearms the timer and cuts whole blocks out for the handler. Moves, suspends, failures and stalls
 * all lead to `end`, which drops the tap's handler and calls the end handler at most once. State
 * is touched on libpulse's thread or under `PulseConnection::Lock`, which the setters, `start` and
 * `stop` take.
 */
#include "platform/linux/audio/PulseCapture.h"

#include "platform/linux/audio/PulseConnection.h"

#include <cstring>
#include <pulse/pulseaudio.h>
#include <utility>

namespace velk {

namespace {

QString errorOf(pa_context* context) {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

} // namespace

PulseCapture::PulseCapture(std::shared_ptr<PulseConnection> connection, QString source, AudioFormat format)
    : m_connection(std::move(connection))
    , m_source(std::move(source))
    , m_format(format) {}

PulseCapture::~PulseCapture() {
    stop();
}

// Clamped to at least one frame, so a block is never empty and the loop in `deliverBlocks` always
// advances; 0 becomes 1. The block size changes at once, and the server's fragment size follows at
// the next `start`.
void PulseCapture::installTap(int bufferFrames, Handler handler) {
    const PulseConnection::Lock lock(*m_connection);
    m_tapFrames = std::max(1, bufferFrames);
    m_handler = std::move(handler);
}

void PulseCapture::setEndHandler(EndHandler handler) {
    const PulseConnection::Lock lock(*m_connection);
    m_endHandler = std::move(handler);
}

// Both handlers are cleared under the lock. The stream keeps running, and its blocks are still cut
// and discarded.
void PulseCapture::removeTap() {
    const PulseConnection::Lock lock(*m_connection);
    m_handler = nullptr;
    m_endHandler = nullptr;
}

std::optional<QString> PulseCapture::start() {
    // `!(rate > 0)` also catches a NaN rate; a channel count outside 1 to PA_CHANNELS_MAX is
    // refused the same way, before any lock is taken.
    if (!(m_format.sampleRate > 0) || m_format.channels < 1 || m_format.channels > int(PA_CHANNELS_MAX))
        return QStringLiteral("There is no audio input device.");
    const PulseConnection::Lock lock(*m_connection);
    // A second `start` on a running capture changes nothing and reports success.
    if (m_stream)
        return std::nullopt;
    pa_context* context = m_connection->context();
    // A context still connecting, or one between retries, refuses the start rather than waiting.
    if (!context || pa_context_get_state(context) != PA_CONTEXT_READY)
        return QStringLiteral("The sound server is not answering.");

    // The source's own rate and channels, so the server converts nothing but the sample type.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, std::uint32_t(m_format.sampleRate),
                              std::uint8_t(m_format.channels)};
    m_stream = pa_stream_new(context, "Sound meter", &spec, nullptr);
    if (!m_stream)
        return errorOf(context);
    // Each callback gets `this`; `dropStream` clears all four before the stream is released.
    pa_stream_set_read_callback(m_stream, &PulseCapture::onRead, this);
    pa_stream_set_state_callback(m_stream, &PulseCapture::onState, this);
    pa_stream_set_moved_callback(m_stream, &PulseCapture::onMoved, this);
    pa_stream_set_suspended_callback(m_stream, &PulseCapture::onSuspended, this);
    // -1 leaves a field to the server; only fragsize, the last, is set to one tap block in bytes:
    // 2048 frames of 2 float channels is 2048 × 8 = 16384.
    const auto unset = std::uint32_t(-1);
    const pa_buffer_attr attributes{unset, unset, unset, unset,
                                    std::uint32_t(m_tapFrames * pa_frame_size(&spec))};
    if (pa_stream_connect_record(m_stream, m_source.toUtf8().constData(), &attributes,
                                 pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE)) < 0) {
        // Read first, while the context's error still describes the failed connect.
        const QString error = errorOf(context);
        dropStream();
        return error;
    }
    // The first data gets the longer limit.
    armStallTimer(firstDataLimitUsec);
    return std::nullopt;
}

// A partial block left over is discarded, so a restart begins with an empty buffer.
void PulseCapture::stop() {
    const PulseConnection::Lock lock(*m_connection);
    dropStream();
    m_pending.clear();
}

// Needs the lock or libpulse's thread. Callbacks are cleared before the disconnect, so its state
// change reaches nothing. PA_STREAM_IS_GOOD covers creating and ready; a failed or terminated
// stream is only unreferenced.
void PulseCapture::dropStream() {
    if (m_stallTimer) {
        m_connection->api()->time_free(m_stallTimer);
        m_stallTimer = nullptr;
    }
    if (!m_stream)
        return;
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
    pa_stream_set_suspended_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseCapture::onRead(pa_stream* stream, std::size_t, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    // Drains every fragment queued so far in one call: peek, copy, drop, until peek gives no more
    // bytes.
    while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        // No data with a length is a hole in the stream: passed over.
        if (data) {
            const std::size_t count = bytes / sizeof(float);
            const std::size_t start = capture->m_pending.size();
            capture->m_pending.resize(start + count);
            std::memcpy(capture->m_pending.data() + start, data, count * sizeof(float));
        }
        // Dropped for holes too; without it peek would keep returning the same fragment.
        pa_stream_drop(stream);
    }
    // Any read, even one of holes only, counts as data for the stall timer.
    capture->armStallTimer(stallLimitUsec);
    capture->deliverBlocks();
}

// (Re)starts the wait for the next data.
void PulseCapture::armStallTimer(std::uint64_t limitUsec) {
    pa_mainloop_api* api = m_connection->api();
    timeval when{};
    // The deadline is now plus the limit: 2'000'000 µs puts it 2 s ahead.
    pa_timeval_add(pa_gettimeofday(&when), limitUsec);
    // One event is reused, so a capture never has two stall timers.
    if (m_stallTimer)
        api->time_restart(m_stallTimer, &when);
    else
        m_stallTimer = api->time_new(api, &when, &PulseCapture::onStall, this);
}

void PulseCapture::onStall(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    api->time_free(event);
    // Cleared after freeing, so `dropStream` does not free the event again.
    capture->m_stallTimer = nullptr;
    capture->end(End::serverNotAnswering);
}

void PulseCapture::onMoved(pa_stream*, void* self) {
    static_cast<PulseCapture*>(self)->end(End::inputLost);
}

void PulseCapture::onSuspended(pa_stream* stream, void* self) {
    // The callback also runs on resume, where `pa_stream_is_suspended` gives 0 and nothing ends.
    if (pa_stream_is_suspended(stream) == 1)
        static_cast<PulseCapture*>(self)->end(End::inputLost);
}

// Once ended, the stream delivers nothing more, so no level arrives after the end.
void PulseCapture::end(End why) {
    m_handler = nullptr;
    // The end handler is emptied before it is called, so a second end, such as a stall after a
    // failure, calls nothing.
    if (EndHandler ended = std::exchange(m_endHandler, nullptr))
        ended(why);
}

void PulseCapture::deliverBlocks() {
    // A block counts floats across all channels: 2048 frames × 2 channels = 4096. With 10000
    // floats pending, two blocks go out, 8192 are used and 1808 wait for the next read.
    const std::size_t block = std::size_t(m_tapFrames) * std::size_t(m_format.channels);
    std::size_t used = 0;
    while (m_pending.size() - used >= block) {
        if (m_handler)
            m_handler(AudioBuffer{m_pending.data() + used, m_tapFrames, m_format.channels});
        used += block;
    }
    // One erase after the loop, not one per block.
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(used));
}

void PulseCapture::onState(pa_stream* stream, void* self) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // Only the two final states end the capture.
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED)
        return;
    auto* capture = static_cast<PulseCapture*>(self);
    // A stream fails with its context when the server goes; alone when its source is removed.
    const bool serverGone = !PA_CONTEXT_IS_GOOD(pa_context_get_state(pa_stream_get_context(stream)));
    capture->end(serverGone ? End::serverStopped : End::inputLost);
}

} // namespace velk
