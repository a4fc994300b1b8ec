/*
 * A layer parented to the presenter's top-level window, kept at the window's size by an event
 * filter, that closes once through `dismiss` or its destructor, with `m_dismissed` as the guard.
 * `dismiss` first closes layers presented from inside it, then hides, calls `closing`, restores
 * the earlier focus, runs the close action, emits dismissed and deletes itself later. Open layers
 * are found among the window's direct children.
 */
#include "Overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace velk {

Overlay::Overlay(QWidget* presenter, std::function<void()> onClose, const QColor& veil)
    : QWidget(presenter->window())
    , m_presenter(presenter)
    , m_onClose(std::move(onClose))
    , m_veil(veil) {
    setFocusPolicy(Qt::StrongFocus);
    // Presses on the layer do not travel on to the window beneath it.
    setAttribute(Qt::WA_NoMousePropagation);
    m_presenterGone = connect(presenter, &QObject::destroyed, this, &Overlay::presenterDestroyed);
    parentWidget()->installEventFilter(this);
}

// Reached when the window deletes the layer without a `dismiss`; only the close action runs here,
// not `closing` or `dismissed`.
Overlay::~Overlay() {
    disconnect(m_presenterGone);
    if (!m_dismissed) {
        // The window is going away with us in it.
        m_dismissed = true;
        runCloseAction();
    }
}

void Overlay::open() {
    m_focusBefore = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
}

void Overlay::dismiss() {
    if (m_dismissed)
        return;
    m_dismissed = true;
    disconnect(m_presenterGone);
    dismissAllPresentedBy(this);
    hide();
    closing();
    // Focus goes back only to a widget that still exists and is still visible.
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    runCloseAction();
    emit dismissed();
    deleteLater();
}

void Overlay::runCloseAction() {
    // Moved out first: the action may start something that presents again.
    const std::function<void()> action = std::move(m_onClose);
    m_onClose = nullptr;
    if (action)
        action();
}

void Overlay::presenterDestroyed() {
    m_presenter = nullptr;
    dismiss();
}

QList<Overlay*> Overlay::openOverlays(const QWidget* widget) {
    QList<Overlay*> open;
    if (!widget)
        return open;
    const QWidget* window = widget->window();
    for (Overlay* overlay : window->findChildren<Overlay*>(Qt::FindDirectChildrenOnly))
        if (!overlay->m_dismissed)
            open.append(overlay);
    return open;
}

void Overlay::dismissAllPresentedBy(const QWidget* widget) {
    QList<Overlay*> open = openOverlays(widget);
    // Reversed so that the newest layers are closed first.
    std::reverse(open.begin(), open.end());
    QList<QPointer<Overlay>> closing;
    for (Overlay* overlay : open) {
        const QWidget* by = overlay->m_presenter.data();
        // Skipping `widget` itself lets `dismiss` call this with `this`.
        if (overlay != widget && by && (by == widget || widget->isAncestorOf(by)))
            closing.append(overlay);
    }
    // Guarded because a close action run by an earlier dismissal may delete a later layer.
    for (const QPointer<Overlay>& overlay : closing)
        if (overlay)
            overlay->dismiss();
}

void Overlay::escapePressed() {
    dismiss();
}

void Overlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        escapePressed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Overlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!panelGeometry().contains(event->position().toPoint()))
        outsideClicked();
}

void Overlay::paintEvent(QPaintEvent*) {
    // A fully transparent veil draws nothing.
    if (m_veil.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_veil);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace velk
