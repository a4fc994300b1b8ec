#include "DisplayTestView.h"

#include "ui/InsetGroupedList.h"

namespace velk {

DisplayTestView::DisplayTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Display"));
    setContent(new InsetGroupedList);
}

} // namespace velk
