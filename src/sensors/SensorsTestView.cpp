#include "SensorsTestView.h"

#include "ui/InsetGroupedList.h"

namespace velk {

SensorsTestView::SensorsTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Sensors"));
    setContent(new InsetGroupedList);
}

} // namespace velk
