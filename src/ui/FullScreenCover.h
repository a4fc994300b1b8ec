#pragma once

#include "Overlay.h"

namespace velk {

// A full-screen cover: the content fills the whole window, above the navigation bar and every
// other chrome. Closing it (`dismiss()`, Escape, the presenter going away) runs `onClose` once
// and deletes the content. The pages beneath stay shown (they get no hide event). A presented
// test closes itself through its cover:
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

private:
    FullScreenCover(QWidget* presenter, QWidget* content, std::function<void()> onClose);

    QWidget* m_content;
};

} // namespace velk
