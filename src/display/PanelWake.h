#pragma once

namespace velk {

struct Platform;

// What the colour sweep and the burn-in do to the phone while they are shown: the display at full
// brightness and the idle timer off; when they go, the idle timer on again (whatever it was
// before) and the brightness left at full.
class PanelWake {
public:
    explicit PanelWake(Platform& platform)
        : m_platform(platform) {}
    ~PanelWake() { release(); }
    PanelWake(const PanelWake&) = delete;
    PanelWake& operator=(const PanelWake&) = delete;

    void hold();
    void release();

private:
    Platform& m_platform;
    bool m_holding = false;
};

} // namespace velk
