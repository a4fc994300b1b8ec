#pragma once

#include <QString>

namespace velk {

class Label;

// `line` shows `text` in the label colour, or, when `absent`, the line of an absent part
// (AbsentPartLine's) in the secondary colour; the card's test is then to be marked so that N/A or
// FAIL can be recorded.
void showReadingOrNotPresent(Label& line, const QString& text, bool absent);

} // namespace velk
