#include "CameraTestView.h"

#include "ui/InsetGroupedList.h"

namespace velk {

CameraTestView::CameraTestView(const Environment& env, QWidget* parent)
    : Page(parent) {
    Q_UNUSED(env);
    setTitle(QStringLiteral("Camera"));
    setContent(new InsetGroupedList);
}

} // namespace velk
