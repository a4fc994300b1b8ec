/*
 * Holds the panel awake while a screen is shown. Hold and release each act only on a change of
 * state, and each platform service is used only when present.
 */
#include "PanelWake.h"

#include "platform/Brightness.h"
#include "platform/IdleTimer.h"
#include "platform/Platform.h"

namespace velk {

void PanelWake::hold() {
    if (m_holding)
        return;
    m_holding = true;
    if (m_platform.brightness)
        m_platform.brightness->setBrightness(1.0);
    if (m_platform.idleTimer)
        m_platform.idleTimer->setDisabled(true);
}

void PanelWake::release() {
    if (!m_holding)
        return;
    m_holding = false;
    if (m_platform.idleTimer)
        m_platform.idleTimer->setDisabled(false);
}

} // namespace velk
