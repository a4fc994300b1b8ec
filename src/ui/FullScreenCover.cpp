#include "FullScreenCover.h"

#include "Theme.h"

#include <QVBoxLayout>

namespace velk {

FullScreenCover::FullScreenCover(QWidget* presenter, QWidget* content, std::function<void()> onClose)
    : Overlay(presenter, std::move(onClose), color(SystemColor::black))
    , m_content(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

FullScreenCover* FullScreenCover::present(QWidget* presenter, QWidget* content,
                                          std::function<void()> onClose) {
    auto* cover = new FullScreenCover(presenter, content, std::move(onClose));
    cover->open();
    return cover;
}

FullScreenCover* FullScreenCover::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* cover = qobject_cast<FullScreenCover*>(const_cast<QWidget*>(w)))
            return cover;
    return nullptr;
}

} // namespace velk
