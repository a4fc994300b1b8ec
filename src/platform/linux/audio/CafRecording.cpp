/*
 * Writes interleaved float frames to a new CAF file through libsndfile. create checks the format
 * and opens the file, append checks each buffer against the channel count, and the destructor
 * closes the handle, which finishes the file.
 */
#include "platform/linux/audio/CafRecording.h"

#include <QFile>
#include <sndfile.h>

namespace velk {

std::unique_ptr<AudioRecording> CafRecording::create(const QString& path, AudioFormat format) {
    // A new file rather than the old one truncated: a meter still writing the old recording keeps
    // its own file.
    QFile::remove(path);
    // The negated comparison also rejects a NaN rate, and rates above ten million are refused
    // before the cast to int.
    if (!(format.sampleRate >= 1) || format.sampleRate > 1e7 || format.channels < 1)
        return nullptr;
    SF_INFO info{};
    info.samplerate = int(format.sampleRate);
    info.channels = format.channels;
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return nullptr;
    return std::unique_ptr<AudioRecording>(new CafRecording(file, format.channels));
}

CafRecording::CafRecording(void* handle, int channels)
    : m_handle(handle)
    , m_channels(channels) {}

CafRecording::~CafRecording() {
    sf_close(static_cast<SNDFILE*>(m_handle));
}

bool CafRecording::append(const AudioBuffer& buffer) {
    if (!buffer.data || buffer.frames <= 0 || buffer.channels != m_channels)
        return false;
    // A short write counts as failure.
    return sf_writef_float(static_cast<SNDFILE*>(m_handle), buffer.data, buffer.frames) == buffer.frames;
}

} // namespace velk
