#include "LinuxAudioSession.h"

namespace velk {

LinuxAudioSession::LinuxAudioSession(QObject* parent)
    : AudioSession(parent) {}

LinuxAudioSession::~LinuxAudioSession() = default;

bool LinuxAudioSession::setCategory(AudioCategory, bool) {
    return true;
}
bool LinuxAudioSession::setActive(bool) {
    return true;
}
bool LinuxAudioSession::overrideOutputPort(AudioPortOverride) {
    return true;
}
std::optional<QList<AudioInput>> LinuxAudioSession::availableInputs() const {
    return QList<AudioInput>{};
}
bool LinuxAudioSession::setPreferredInput(const QString&) {
    return false;
}
bool LinuxAudioSession::setPreferredDataSource(const QString&, const QString&) {
    return false;
}
QList<AudioOutput> LinuxAudioSession::currentOutputs() const {
    return {};
}
QCoro::Task<bool> LinuxAudioSession::requestRecordPermission() {
    co_return false;
}
std::unique_ptr<AudioCapture> LinuxAudioSession::makeCapture() {
    return nullptr;
}
std::unique_ptr<AudioPlayback> LinuxAudioSession::playTone(const StereoBuffer&) {
    return nullptr;
}
std::unique_ptr<AudioPlayback> LinuxAudioSession::playFile(const QString&, float) {
    return nullptr;
}

} // namespace velk
