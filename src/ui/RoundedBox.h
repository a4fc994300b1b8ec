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
// A radius of `capsule` rounds the short sides fully. With `setClipsContent(true)` the content
// (e.g. a photo) is clipped to the rounded shape as well.
class RoundedBox : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal capsule = -1;

    explicit RoundedBox(const QColor& fill = Qt::transparent, qreal radius = 10, QMargins padding = {},
                        QWidget* parent = nullptr);

    void addWidget(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {});
    QVBoxLayout* contentLayout() const { return m_layout; }

    QColor fill() const { return m_fill; }
    void setFill(const QColor& fill);
    void setRadius(qreal radius);
    void setPadding(QMargins padding);
    void setClipsContent(bool clips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal effectiveRadius() const;
    void updateMask();

    QVBoxLayout* m_layout;
    QColor m_fill;
    qreal m_radius;
    bool m_clips = false;
};

} // namespace velk
