#pragma once

#include "platform/Haptics.h"

#include <QString>

namespace velk {

// The vibration motor through the kernel's force feedback: the first input device under the
// directory (normally /dev/input) that offers a rumble effect and that this process may open for
// writing. Looked for at the first call; without one, nothing vibrates and nothing is asked for.
class LinuxHaptics final : public Haptics {
public:
    explicit LinuxHaptics(QString inputDirectory = QStringLiteral("/dev/input"));
    ~LinuxHaptics() override;
    LinuxHaptics(const LinuxHaptics&) = delete;
    LinuxHaptics& operator=(const LinuxHaptics&) = delete;

    void vibrate() override;
    void heavyImpact() override;

    // Whether a rumble device is open; looks for one first when none is.
    bool hasMotor();

private:
    bool openDevice(const QString& path);
    void play(int effect);
    void close();

    QString m_directory;
    int m_fd = -1;
    int m_buzz = -1;
    int m_knock = -1;
};

} // namespace velk
