#include "BiometricsTestView.h"

#include "ui/InsetGroupedList.h"

namespace velk {

BiometricsTestView::BiometricsTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Biometrics"));
    setContent(new InsetGroupedList);
}

} // namespace velk
