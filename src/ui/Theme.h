#pragma once

#include "ui/SystemColor.h"

#include <QColor>
#include <QFont>

class QApplication;
class QWidget;

namespace velk {

// The app's look in one place: text styles, system colours and the style applied once at start.
//
// Sizes are in points, and one point is one device-independent pixel. Screens never name a font
// size or a colour value of their own: they ask for a text style and a system colour, e.g.
//     label->setFont(textFont(TextStyle::headline));
//     QColor warn = color(SystemColor::orange);
//     QColor tint = color(SystemColor::green, 0.2); // at opacity 0.2

enum class TextStyle {
    largeTitle,  // 34
    title,       // 28
    title2,      // 22
    title3,      // 20
    headline,    // 17, semibold
    body,        // 17
    callout,     // 16
    subheadline, // 15
    footnote,    // 13
    caption,     // 12
    caption2,    // 11
};

enum class FontWeight { regular, medium, semibold, bold, heavy, black };

// The style's font in its own weight (semibold for the headline, regular for the others).
QFont textFont(TextStyle style);
// The style's size in the given weight: textFont(TextStyle::caption2, FontWeight::bold).
QFont textFont(TextStyle style, FontWeight weight);
// The monospaced variant of a style ("footnote monospaced").
QFont monospacedFont(TextStyle style, FontWeight weight = FontWeight::regular);
// A font of a fixed size outside the text styles ("bold system font of size 30").
QFont systemFont(qreal points, FontWeight weight = FontWeight::regular);
// The size in points of a text style.
qreal pointSize(TextStyle style);

QColor color(SystemColor name);
// The colour at the given opacity (0 to 1), multiplied with its own.
QColor color(SystemColor name, qreal opacity);
QColor withOpacity(QColor colour, qreal opacity);

// Fills `widget`'s background with `colour` (e.g. black behind a full-screen test).
void setBackgroundColor(QWidget* widget, const QColor& colour);

// Call once, right after the QApplication is made: the style, font and palette.
void applyAppStyle(QApplication& app);

// The standard Qt controls that the app styles to fit; a combo box's popup list and its scroll
// bar are styled with it.
enum class StyledControl { textField, picker, slider, progressBar, scrollBar };

// Gives a standard control the app's look, e.g. in the constructor of a field:
//     styleControl(*this, StyledControl::textField);
void styleControl(QWidget& widget, StyledControl control);

} // namespace velk
