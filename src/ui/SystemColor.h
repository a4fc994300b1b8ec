#pragma once

namespace velk {

// The platform's standard colours, as the screens name them.
enum class SystemColor {
    red,
    orange,
    yellow,
    green,
    blue,
    purple,
    pink,
    gray,
    white,
    black,
    label,             // primary text
    secondaryLabel,    // dimmed text: captions, footnotes, headers
    tertiaryLabel,     // disabled text
    placeholder,       // placeholder text of fields
    separator,         // lines between rows
    fill,              // tracks of sliders and progress bars, disabled button backgrounds
    groupedBackground, // behind inset-grouped lists and the navigation bar
    cellBackground,    // the rounded section cards of lists
    highlight,         // a row while it is pressed
    dim,               // the veil behind sheets and alerts
};

} // namespace velk
