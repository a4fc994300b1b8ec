#include "SensorsTestView.h"

#include "platform/Platform.h"
#include "platform/Screen.h"
#include "ui/InsetGroupedList.h"

namespace velk {

SensorsTestView::SensorsTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_startBrightness(env.platform.screen->brightness())
    , m_brightness(m_startBrightness) {
    setTitle(QStringLiteral("Sensors"));
    setContent(new InsetGroupedList);
}

} // namespace velk
