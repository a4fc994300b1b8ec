#include "MicPermission.h"

#include "platform/AudioSession.h"
#include "platform/Platform.h"
#include "results/Environment.h"

namespace velk {

QCoro::Task<bool> requestMic(const Environment& env) {
    // Not a coroutine itself: the caller's environment is read now, never after a suspension.
    return env.platform.audio->requestRecordPermission();
}

} // namespace velk
