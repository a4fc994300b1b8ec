#pragma once

#include "ui/Button.h"

class QMenu;

namespace velk {

class AudioRoutePicker;

// The route picker's button: a tap lists the outputs the app's sound can go to, the chosen one
// checked; picking one routes the app's sound there (never the system's default output). Nobody
// is told of the choice: the route is read again where it is needed. Without any output the list
// says so.
class RoutePicker : public Button {
    Q_OBJECT

public:
    explicit RoutePicker(AudioRoutePicker& picker, QWidget* parent = nullptr);

    // The list of the last tap, while it is open.
    QMenu* menu() const { return m_menu; }

    // A glyph of a fixed size: its height does not follow its width.
    bool hasHeightForWidth() const override { return false; }

private:
    void openMenu();

    AudioRoutePicker& m_picker;
    QMenu* m_menu;
};

} // namespace velk
