#pragma once

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace velk {

// What sheets, full-screen covers and alerts have in common: a layer over the whole top-level
// window of the widget that presents it (so it works offscreen and in tests), that follows the
// window's size and takes every touch. It closes exactly once, by `dismiss()`, by Escape, by
// the presenter going away (deleted, or its page popped) or by the window going away; each way
// runs the close action once, hides the layer at once and deletes it with its content later.
// Anything presented from inside it is closed first.
//
// Use Sheet, FullScreenCover or Alert; this base is not made directly.
class Overlay : public QWidget {
    Q_OBJECT

public:
    ~Overlay() override;

    // Closes the layer (again: does nothing).
    void dismiss();
    bool isDismissed() const { return m_dismissed; }
    // The widget that presented it; null once that has gone.
    QWidget* presenter() const { return m_presenter.data(); }

    // Closes every open layer presented by `widget` or by a widget inside it, newest first.
    static void dismissAllPresentedBy(const QWidget* widget);
    // The open layers over `widget`'s window, oldest first.
    static QList<Overlay*> openOverlays(const QWidget* widget);

signals:
    // After the close action has run.
    void dismissed();

protected:
    Overlay(QWidget* presenter, std::function<void()> onClose, const QColor& veil);

    // Escape; closes by default.
    virtual void escapePressed();
    // Closing by `dismiss()`, before the close action runs (not when the window is deleted).
    virtual void closing() {}
    // A press on the veil outside `panel()`; nothing by default.
    virtual void outsideClicked() {}
    // The part that is not veil (for outside clicks); the whole layer by default.
    virtual QRect panelGeometry() const { return rect(); }
    // Places the layer over the window and shows it; called once by the subclasses' present.
    void open();

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presenterDestroyed();
    void runCloseAction();

    QPointer<QWidget> m_presenter;
    QPointer<QWidget> m_focusBefore;
    QMetaObject::Connection m_presenterGone;
    std::function<void()> m_onClose;
    QColor m_veil;
    bool m_dismissed = false;
};

} // namespace velk
