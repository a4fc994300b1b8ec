#include "ConnectivityTestView.h"

#include "ui/InsetGroupedList.h"

namespace velk {

ConnectivityTestView::ConnectivityTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Connectivity"));
    setContent(new InsetGroupedList);
}

} // namespace velk
