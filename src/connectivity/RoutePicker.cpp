#include "RoutePicker.h"

#include "platform/AudioRoutePicker.h"
#include "platform/OutsideText.h"
#include "ui/WindowBounds.h"

#include <QMenu>

namespace velk {

RoutePicker::RoutePicker(AudioRoutePicker& picker, QWidget* parent)
    : Button(QStringLiteral("airplayaudio"), QString(), ButtonStyle::plain, parent)
    , m_picker(picker)
    , m_menu(new QMenu(this)) {
    setTint(SystemColor::blue);
    setTextStyle(TextStyle::title2);
    setAccessibleName(QStringLiteral("Audio output"));
    connect(this, &QAbstractButton::clicked, this, &RoutePicker::openMenu);
}

void RoutePicker::openMenu() {
    m_menu->clear();
    const QString chosen = m_picker.chosen();
    const QList<AudioRoutePicker::Route> routes = m_picker.routes();
    if (routes.isEmpty())
        m_menu->addAction(QStringLiteral("No other output found."))->setEnabled(false);
    for (const AudioRoutePicker::Route& route : routes) {
        // A device's own name, outside text: bounded and isolated, and an "&" in it is no shortcut mark.
        QAction* action = m_menu->addAction(shownText(route.name).replace(u'&', QStringLiteral("&&")));
        action->setCheckable(true);
        action->setChecked(route.id == chosen);
        const QString id = route.id;
        connect(action, &QAction::triggered, this, [this, id] { m_picker.choose(id); });
    }
    // Inside the window, however long a device's name: Qt keeps a menu only on the screen.
    const QRect bounds = window()->frameGeometry();
    m_menu->setMaximumWidth(bounds.width());
    const QSize size = m_menu->sizeHint().boundedTo(m_menu->maximumSize());
    m_menu->popup(insideWindow(QRect(mapToGlobal(QPoint(0, height())), size), bounds).topLeft());
}

} // namespace velk
