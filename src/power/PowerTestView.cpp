#include "PowerTestView.h"

#include "ui/InsetGroupedList.h"

namespace velk {

PowerTestView::PowerTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Battery & ports"));
    setContent(new InsetGroupedList);
}

} // namespace velk
