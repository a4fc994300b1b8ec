/*
 * Defines the app's look: TextStyle and FontWeight map to fonts in one sans family or its
 * monospaced pair, and SystemColor maps to fixed RGBA values. applyAppStyle sets Fusion, the body
 * font and a palette built from those colours. Standard Qt controls get per-widget style sheets
 * whose @ placeholders are replaced by color() values; styleControl builds each kind's sheet once.
 * Fonts, palette and sheets all derive from pointSize() and color(), so a change there reaches all
 * three.
 */
#include "Theme.h"

#include <QApplication>
#include <QHash>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace velk {

namespace {

const QString family = QStringLiteral("DejaVu Sans");
const QString monospacedFamily = QStringLiteral("DejaVu Sans Mono");

// The switch covers every FontWeight; the trailing return is reached only for values outside the
// enum.
QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::heavy:
        return QFont::ExtraBold;
    case FontWeight::black:
        return QFont::Black;
    }
    return QFont::Normal;
}

QFont makeFont(const QString& fontFamily, qreal points, FontWeight weight) {
    QFont f(fontFamily);
    // The point value becomes a pixel size, rounded, whatever the screen's DPI: 17 gives 17 px and
    // 12.5 gives 13.
    f.setPixelSize(qRound(points));
    f.setWeight(qtWeight(weight));
    // The hint lets Qt choose a similar font when the named family is not installed.
    f.setStyleHint(fontFamily == monospacedFamily ? QFont::Monospace : QFont::SansSerif);
    return f;
}

QString rgba(SystemColor name) {
    const QColor c = color(name);
    // secondaryLabel gives "rgba(60, 60, 67, 0.600)", with alpha written as a 0–1 fraction to
    // three decimals.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

// Style sheets of the standard Qt controls the app uses; our own widgets paint themselves. Each
// control carries its own sheet: one sheet on the whole app would put every widget of every
// screen through the style-sheet engine, which costs a good part of making a screen.
QString sheetText(StyledControl control) {
    switch (control) {
    case StyledControl::textField:
        return QStringLiteral(R"(
QLineEdit { border: none; background: transparent; color: @label; padding: 2px 0px;
            selection-background-color: @selection; }
QLineEdit[roundedBorder="true"] { border: 1px solid @separator; border-radius: 6px;
                                  background: @cell; padding: 5px 7px; }
QLineEdit:disabled { color: @tertiary; }
)");
    case StyledControl::picker:
        // The popup list of a picker scrolls, so the scroll-bar sheet is appended to the picker's
        // own.
        return QStringLiteral(R"(
QComboBox QAbstractItemView { background: @cell; color: @label; border: 1px solid @separator;
                              selection-background-color: @selection; selection-color: @label;
                              outline: none; }
)") + sheetText(StyledControl::scrollBar);
    case StyledControl::slider:
        // The handle's -12 px vertical margin lets the 26 px knob stand out above and below the 4
        // px groove.
        return QStringLiteral(R"(
QSlider::groove:horizontal { height: 4px; background: @fill; border-radius: 2px; }
QSlider::sub-page:horizontal { background: @blue; border-radius: 2px; }
QSlider::add-page:horizontal { background: @fill; border-radius: 2px; }
QSlider::handle:horizontal { background: #ffffff; border: 1px solid rgba(0, 0, 0, 0.12);
                             width: 26px; height: 26px; margin: -12px 0px; border-radius: 13px; }
QSlider::sub-page:horizontal:disabled { background: @tertiary; }
)");
    case StyledControl::progressBar:
        return QStringLiteral(R"(
QProgressBar { border: none; background: @fill; border-radius: 2px; max-height: 4px; min-height: 4px; }
QProgressBar::chunk { background: @blue; border-radius: 2px; }
)");
    case StyledControl::scrollBar:
        return QStringLiteral(R"(
QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }
QScrollBar::handle:vertical { background: rgba(0, 0, 0, 0.3); border-radius: 2px; min-height: 30px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)");
    }
    return {};
}

QString styleSheet(StyledControl control) {
    QString sheet = sheetText(control);
    // Each placeholder is replaced wherever it occurs; an @name not listed here would stay in the
    // sheet as written.
    sheet.replace(QStringLiteral("@label"), rgba(SystemColor::label));
    sheet.replace(QStringLiteral("@tertiary"), rgba(SystemColor::tertiaryLabel));
    sheet.replace(QStringLiteral("@separator"), rgba(SystemColor::separator));
    sheet.replace(QStringLiteral("@selection"), rgba(SystemColor::highlight));
    sheet.replace(QStringLiteral("@cell"), rgba(SystemColor::cellBackground));
    sheet.replace(QStringLiteral("@fill"), rgba(SystemColor::fill));
    sheet.replace(QStringLiteral("@blue"), rgba(SystemColor::blue));
    return sheet;
}

} // namespace

qreal pointSize(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle:
        return 34;
    case TextStyle::title:
        return 28;
    case TextStyle::title2:
        return 22;
    case TextStyle::title3:
        return 20;
    // headline and body share 17 and differ only in the default weight textFont gives them.
    case TextStyle::headline:
    case TextStyle::body:
        return 17;
    case TextStyle::callout:
        return 16;
    case TextStyle::subheadline:
        return 15;
    case TextStyle::footnote:
        return 13;
    case TextStyle::caption:
        return 12;
    case TextStyle::caption2:
        return 11;
    }
    return 17;
}

QFont textFont(TextStyle style) {
    // Only headline defaults to semibold; every other style defaults to regular.
    return textFont(style, style == TextStyle::headline ? FontWeight::semibold : FontWeight::regular);
}

QFont textFont(TextStyle style, FontWeight weight) {
    return makeFont(family, pointSize(style), weight);
}

QFont monospacedFont(TextStyle style, FontWeight weight) {
    return makeFont(monospacedFamily, pointSize(style), weight);
}

// Takes any size outside the text styles, in the same family.
QFont systemFont(qreal points, FontWeight weight) {
    return makeFont(family, points, weight);
}

QColor color(SystemColor name) {
    switch (name) {
    case SystemColor::red:
        return QColor(255, 59, 48);
    case SystemColor::orange:
        return QColor(255, 149, 0);
    case SystemColor::yellow:
        return QColor(255, 204, 0);
    case SystemColor::green:
        return QColor(52, 199, 89);
    case SystemColor::blue:
        return QColor(0, 122, 255);
    case SystemColor::purple:
        return QColor(175, 82, 222);
    case SystemColor::pink:
        return QColor(255, 45, 85);
    case SystemColor::gray:
        return QColor(142, 142, 147);
    case SystemColor::white:
        return QColor(255, 255, 255);
    case SystemColor::black:
        return QColor(0, 0, 0);
    case SystemColor::label:
        // label is the same opaque black as black; tertiaryLabel and placeholder share one value.
        return QColor(0, 0, 0);
    case SystemColor::secondaryLabel:
        return QColor(60, 60, 67, 153);
    case SystemColor::tertiaryLabel:
        return QColor(60, 60, 67, 77);
    case SystemColor::placeholder:
        return QColor(60, 60, 67, 77);
    case SystemColor::separator:
        return QColor(198, 198, 200);
    case SystemColor::fill:
        return QColor(120, 120, 128, 51);
    case SystemColor::groupedBackground:
        return QColor(242, 242, 247);
    case SystemColor::cellBackground:
        return QColor(255, 255, 255);
    case SystemColor::highlight:
        return QColor(209, 209, 214);
    case SystemColor::dim:
        return QColor(0, 0, 0, 102);
    }
    return QColor(0, 0, 0);
}

QColor withOpacity(QColor colour, qreal opacity) {
    // Multiplies the existing alpha rather than replacing it: 0.5 on dim (alpha 102, 0.4) gives
    // 0.2, which is alpha 51. Opacity is clamped to 0–1 first.
    colour.setAlphaF(float(colour.alphaF() * qBound(0.0, opacity, 1.0)));
    return colour;
}

QColor color(SystemColor name, qreal opacity) {
    return withOpacity(color(name), opacity);
}

void setBackgroundColor(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill the widget would not paint the Window role, and the new colour would not
    // show.
    widget->setAutoFillBackground(true);
}

void applyAppStyle(QApplication& app) {
    // If Fusion cannot be created, the default style stays in place.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setFont(textFont(TextStyle::body));

    QPalette palette;
    // Window is the grouped background, so widgets without a fill of their own show that grey.
    palette.setColor(QPalette::Window, color(SystemColor::groupedBackground));
    palette.setColor(QPalette::WindowText, color(SystemColor::label));
    palette.setColor(QPalette::Base, color(SystemColor::cellBackground));
    palette.setColor(QPalette::AlternateBase, color(SystemColor::groupedBackground));
    palette.setColor(QPalette::Text, color(SystemColor::label));
    palette.setColor(QPalette::PlaceholderText, color(SystemColor::placeholder));
    palette.setColor(QPalette::Button, color(SystemColor::cellBackground));
    // ButtonText is blue, so standard buttons show their text in the link colour.
    palette.setColor(QPalette::ButtonText, color(SystemColor::blue));
    palette.setColor(QPalette::Highlight, color(SystemColor::blue));
    palette.setColor(QPalette::HighlightedText, color(SystemColor::white));
    palette.setColor(QPalette::Link, color(SystemColor::blue));
    palette.setColor(QPalette::ToolTipBase, color(SystemColor::cellBackground));
    palette.setColor(QPalette::ToolTipText, color(SystemColor::label));
    // The disabled text roles are set on their own so that disabled labels, text and buttons use
    // tertiaryLabel instead of the active colours.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, color(SystemColor::tertiaryLabel));
    palette.setColor(QPalette::Disabled, QPalette::Text, color(SystemColor::tertiaryLabel));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, color(SystemColor::tertiaryLabel));
    app.setPalette(palette);
}

void styleControl(QWidget& widget, StyledControl control) {
    // Made once per kind: a screen may hold many fields.
    static QHash<StyledControl, QString> sheets;
    auto sheet = sheets.constFind(control);
    // insert returns an iterator to the new entry, so the line below reads the same way for both
    // paths.
    if (sheet == sheets.cend())
        sheet = sheets.insert(control, styleSheet(control));
    widget.setStyleSheet(*sheet);
}

} // namespace velk
