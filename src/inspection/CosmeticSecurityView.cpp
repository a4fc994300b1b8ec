#include "CosmeticSecurityView.h"

#include "ui/InsetGroupedList.h"

namespace velk {

CosmeticSecurityView::CosmeticSecurityView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Cosmetic & security"));
    setContent(new InsetGroupedList);
}

} // namespace velk
