#pragma once

#include "BurnIn.h"
#include "PanelWake.h"
#include "results/Environment.h"

#include <QWidget>
#include <memory>

namespace velk {

// The full-screen burn-in sequence: seven timed phases counted down by one repeating one-second
// timer on the platform clock; a tap skips the rest of a phase. After the last phase it marks
// test 7 as exercised, stops its timer and closes through `dismissTest`. Full brightness and no
// idle timer while shown.
class BurnInView : public QWidget {
    Q_OBJECT

public:
    explicit BurnInView(const Environment& env, QWidget* parent = nullptr);
    ~BurnInView() override;

    const BurnIn& sequence() const { return m_burnIn; }
    bool isTicking() const { return m_ticks != nullptr; }

    // What a tap does.
    void advance();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startTicking();
    void stopTicking();
    void scheduleTick();
    void tick();
    void finish();
    void paintFill(QPainter& painter);

    Environment m_env;
    BurnIn m_burnIn;
    PanelWake m_wake;
    // The context of the pending tick: deleting it cancels the timer.
    std::unique_ptr<QObject> m_ticks;
};

// The imprint pattern over `area`: black, a checkerboard of 8 columns and 16 rows whose cell in
// row r and column c is white when r + c is even, and "VELK" in red, centred.
void paintImprintPattern(QPainter& painter, const QRect& area);

} // namespace velk
