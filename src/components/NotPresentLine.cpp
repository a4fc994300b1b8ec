/*
 * Sets a plain label to a reading or to the absent-part sentence, with a colour to match.
 */
#include "NotPresentLine.h"

#include "AbsentPartLine.h"

namespace velk {

void showReadingOrNotPresent(Label& line, const QString& text, bool absent) {
    line.setText(absent ? AbsentPartLine::defaultText() : text);
    line.setColor(absent ? SystemColor::secondaryLabel : SystemColor::label);
}

} // namespace velk
