#pragma once

#include "MultiTouch.h"
#include "results/Environment.h"

#include <QWidget>

class QVBoxLayout;

namespace velk {

class Button;
class Label;
class ResultBanner;

// The full-screen multi-touch test (test 5): every finger on the screen gets a numbered green disc,
// the screen counts the fingers down now and the most at once, and records a pass by itself as
// soon as five were down together. "Quit" records a fail with the best count; both close through
// `dismissTest`. Without a touchscreen it records nothing: "Quit" only closes.
//     new FullScreenButton(env, title, [](const Environment& e) { return new MultiTouchView(e); });
class MultiTouchView : public QWidget {
    Q_OBJECT

public:
    explicit MultiTouchView(const Environment& env, QWidget* parent = nullptr);

    const MultiTouch& model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void buttonPressed();

    Environment m_env;
    MultiTouch m_model;
    QWidget* m_touches;
    QVBoxLayout* m_column;
    Label* m_count;
    ResultBanner* m_banner = nullptr;
    Button* m_button;
    bool m_touchScreen;
};

} // namespace velk
