#pragma once

#include "results/Environment.h"
#include "ui/Button.h"
#include "ui/FullScreenCover.h"

#include <QPointer>
#include <functional>

namespace velk {

// The button of a test screen that opens a test over the whole display. Each press builds the
// test anew from a copy of the environment whose `dismissTest` closes this presentation (and only
// this one), so the test and every card in it use the same store; `onClose` runs once each time
// the test has gone away, however it went (its own `dismissTest`, the window closing).
// A full-width bordered-prominent button with the symbol before the title.
//     auto* grid = new FullScreenButton(env, QStringLiteral("Open touch grid"),
//                                       [](const Environment& e) { return new TouchGridView(e); });
//     ...inside the test, when it is finished:  m_env.dismissTest();
// A button that is deleted closes its test without running `onClose` (its screen is going too).
class FullScreenButton : public Button {
    Q_OBJECT

public:
    using ScreenBuilder = std::function<QWidget*(const Environment&)>;

    FullScreenButton(const Environment& env, const QString& title, ScreenBuilder screen,
                     const QString& systemImage = QStringLiteral("play.fill"),
                     std::function<void()> onClose = {}, QWidget* parent = nullptr);
    ~FullScreenButton() override;

    // The test is on screen.
    bool isPresented() const { return m_cover != nullptr; }
    // The cover of the test on screen; null while closed.
    FullScreenCover* cover() const { return m_cover; }

private:
    void present();
    void closed();

    Environment m_env;
    ScreenBuilder m_screen;
    std::function<void()> m_onClose;
    QPointer<FullScreenCover> m_cover;
};

} // namespace velk
