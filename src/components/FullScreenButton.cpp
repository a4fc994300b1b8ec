#include "FullScreenButton.h"

#include "ui/FullScreenCover.h"

#include <memory>

namespace velk {

FullScreenButton::FullScreenButton(const Environment& env, const QString& title, ScreenBuilder screen,
                                   const QString& systemImage, std::function<void()> onClose, QWidget* parent)
    : Button(systemImage, title, ButtonStyle::borderedProminent, parent)
    , m_env(env)
    , m_screen(std::move(screen))
    , m_onClose(std::move(onClose)) {
    setFullWidth(true);
    connect(this, &QAbstractButton::clicked, this, &FullScreenButton::present);
}

FullScreenButton::~FullScreenButton() {
    // Closed here, while the button is whole; the screen that gave `onClose` is going away.
    m_onClose = nullptr;
    if (m_cover)
        m_cover->dismiss();
}

void FullScreenButton::present() {
    if (m_cover || !m_screen)
        return;
    // The cover of this presentation only: a late call from an earlier test closes nothing.
    auto cover = std::make_shared<QPointer<FullScreenCover>>();
    Environment presented = m_env;
    presented.dismissTest = [cover] {
        if (*cover)
            (*cover)->dismiss();
    };
    QWidget* test = m_screen(presented);
    if (!test)
        return;
    m_cover = FullScreenCover::present(this, test, [self = QPointer<FullScreenButton>(this)] {
        if (self)
            self->closed();
    });
    *cover = m_cover;
}

void FullScreenButton::closed() {
    m_cover = nullptr;
    if (m_onClose)
        m_onClose();
}

} // namespace velk
