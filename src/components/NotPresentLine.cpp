#include "NotPresentLine.h"

#include "ui/Label.h"

namespace velk {

QString notPresentText() {
    return QStringLiteral("not present on this device: mark N/A");
}

void showReadingOrNotPresent(Label& line, const QString& text, bool absent) {
    line.setText(absent ? notPresentText() : text);
    line.setColor(absent ? SystemColor::secondaryLabel : SystemColor::label);
}

} // namespace velk
