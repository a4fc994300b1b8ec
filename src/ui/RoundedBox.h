#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

class QVBoxLayout;

namespace velk {

// A container that paints a rounded rectangle (or a capsule) behind its content, inset by a
// padding: the verdict banner, captions over full-screen tests, framed photos, count tiles.
//     auto* banner = new RoundedBox(color(SystemColor::green, 0.9), 16, QMargins(20, 20, 20, 20));
//     banner->addWidget(new Label(text, textFont(TextStyle::title2, FontWeight::bold), Qt::white));
// A radius of `capsule` rounds the short sides fully.
class RoundedBox : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal capsule = -1;

    explicit RoundedBox(const QColor& fill = Qt::transparent, qreal radius = 10, QMargins padding = {},
                        QWidget* parent = nullptr);

    void addWidget(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {});
    QVBoxLayout* contentLayout() const { return m_layout; }

    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal effectiveRadius() const;

    QVBoxLayout* m_layout;
    QColor m_fill;
    qreal m_radius;
};

} // namespace velk
