#pragma once

#include <QImage>
#include <QWidget>

namespace velk {

// A picture (a captured photo) scaled to fit: as wide as it is given, its aspect kept, at most
// `maximumImageHeight` high, centred; optionally clipped to rounded corners. Without a picture it
// shows nothing and takes no room.
//     m_photo = new ImageView;
//     m_photo->setMaximumImageHeight(260);
//     m_photo->setImage(engine.image());
class ImageView : public QWidget {
    Q_OBJECT

public:
    explicit ImageView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    void setMaximumImageHeight(int height);
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize fitted(QSize room) const;

    QImage m_image;
    int m_maximumHeight = QWIDGETSIZE_MAX;
    qreal m_radius = 0;
};

} // namespace velk
