#include "StorageIdentityView.h"

#include "ui/InsetGroupedList.h"

namespace velk {

StorageIdentityView::StorageIdentityView(const Environment& env, QWidget* parent)
    : Page(parent) {
    Q_UNUSED(env);
    setTitle(QStringLiteral("Storage & identity"));
    setContent(new InsetGroupedList);
}

} // namespace velk
