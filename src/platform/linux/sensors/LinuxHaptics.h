#pragma once

#include "platform/Haptics.h"

#include <QString>
#include <memory>

namespace velk {

// The vibration motor through the kernel's force feedback: the first input device under the
// directory (normally /dev/input) that offers a rumble effect and that this process may open for
// writing. `hasMotor` looks for one on a worker while none is open; without one, nothing
// vibrates.
class LinuxHaptics final : public Haptics {
public:
    explicit LinuxHaptics(QString inputDirectory = QStringLiteral("/dev/input"));
    ~LinuxHaptics() override;
    LinuxHaptics(const LinuxHaptics&) = delete;
    LinuxHaptics& operator=(const LinuxHaptics&) = delete;

    QCoro::Task<bool> hasMotor() override;
    void vibrate() override;
    void heavyImpact() override;

    // An open rumble device with its two effects uploaded.
    struct Device {
        int fd = -1;
        int buzz = -1;
        int knock = -1;
    };

private:
    void play(int effect);
    void close();

    QString m_directory;
    Device m_device;
    // Gone with this object: a look that ends later closes what it found.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velk
