#pragma once

#include "Overlay.h"

#include <QRect>

namespace velk {

// A full-screen cover: the content fills the whole window, above the navigation bar and every
// other chrome, and the window fills the whole display while it is shown. Closing it
// (`dismiss()`, the presenter going away, the window closing) puts the window back in the state
// and geometry it had, runs `onClose` once and deletes the content. Escape does not close it: a
// test ends only by its own way out. The pages beneath stay shown (they get no hide event). A
// presented test closes itself through its cover:
//
//     FullScreenCover::present(this, new TouchGridView(env), [this] { onClosed(); });
//     ...inside the test:  if (auto* cover = FullScreenCover::of(this)) cover->dismiss();
class FullScreenCover : public Overlay {
    Q_OBJECT

public:
    // Presents `content` (the cover takes ownership) over `presenter`'s window.
    static FullScreenCover* present(QWidget* presenter, QWidget* content, std::function<void()> onClose = {});

    QWidget* content() const { return m_content; }

    // The cover that holds `widget`, or nullptr (then there is nothing to close).
    static FullScreenCover* of(const QWidget* widget);

protected:
    void escapePressed() override {}
    void closing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FullScreenCover(QWidget* presenter, QWidget* content, std::function<void()> onClose);

    void fillDisplay();

    QWidget* m_content;
    Qt::WindowStates m_stateBefore;
    QRect m_geometryBefore;
};

} // namespace velk
