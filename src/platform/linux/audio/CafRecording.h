#pragma once

#include "platform/AudioSession.h"

#include <QString>
#include <memory>

namespace velk {

// A CAF file of 32-bit float samples written with libsndfile.
class CafRecording final : public AudioRecording {
public:
    // Replaces whatever is at `path` with a new, empty recording; null when it cannot be made.
    static std::unique_ptr<AudioRecording> create(const QString& path, AudioFormat format);
    ~CafRecording() override;
    CafRecording(const CafRecording&) = delete;
    CafRecording& operator=(const CafRecording&) = delete;

    bool append(const AudioBuffer& buffer) override;

private:
    CafRecording(void* handle, int channels);

    void* m_handle;
    int m_channels;
};

} // namespace velk
