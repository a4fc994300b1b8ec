#pragma once

#include "TouchGrid.h"
#include "results/Environment.h"

#include <QWidget>

namespace velk {

class Button;
class Label;

// The full-screen test of the touch panel: a grid of cells that turn green under a finger on the
// touchscreen, either the whole grid (test 4) or its border ring (test 6). It records its own
// verdict when every cell has been touched, or a fail with the dead cells on "Quit", and closes
// through `dismissTest`. Without a touchscreen it records nothing: "Quit" only closes (the card
// offers N/A or a failure). The display stays awake while it is shown.
//     new FullScreenButton(env, title, [](const Environment& e) {
//         return new TouchGridView(e, 4, 12, 8, false);
//     });
class TouchGridView : public QWidget {
    Q_OBJECT

public:
    TouchGridView(const Environment& env, qint64 testId, int rows, int cols, bool ring,
                  QWidget* parent = nullptr);
    ~TouchGridView() override;

    const TouchGrid& grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader();
    void touchAt(QPointF point);
    void finish(bool pass);
    void showResult();
    void keepAwake(bool awake);

    Environment m_env;
    TouchGrid m_grid;
    QWidget* m_canvas;
    Label* m_count = nullptr;
    Button* m_quit = nullptr;
    QWidget* m_result = nullptr;
    bool m_touchScreen = false;
    bool m_keepingAwake = false;
};

} // namespace velk
