#pragma once

#include <QString>

namespace velk {

class Label;

// The line a card shows for a part the device does not have (or whose service the platform
// reports absent); the card's test is then marked so that N/A or FAIL can be recorded.
QString notPresentText();

// `line` shows `text` in the label colour, or the not-present line in the secondary colour when
// `absent`.
void showReadingOrNotPresent(Label& line, const QString& text, bool absent);

} // namespace velk
