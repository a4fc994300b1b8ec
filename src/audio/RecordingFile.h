#pragma once

#include "platform/AudioSession.h"

#include <QString>
#include <memory>

namespace velk {

// A CAF file of 32-bit float samples being written, closed when destroyed.
class RecordingFile {
public:
    // Replaces whatever is at `path` with a new, empty recording; null when it cannot be made.
    static std::unique_ptr<RecordingFile> create(const QString& path, AudioFormat format);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Appends the buffer's frames; false when they could not all be written.
    bool append(const AudioBuffer& buffer);

private:
    explicit RecordingFile(void* handle, int channels);

    void* m_handle;
    int m_channels;
};

} // namespace velk
