#pragma once

#include <QScrollBar>

namespace velk {

// The lists' vertical scroll bar: a thin translucent handle over the list, nothing else. Its
// geometry comes from the scroll bar style sheet; it paints only its handle, since filling its
// transparent groove down a whole screen costs more than the rest of its painting.
//     list->setVerticalScrollBar(new ThinScrollBar);
class ThinScrollBar final : public QScrollBar {
    Q_OBJECT

public:
    explicit ThinScrollBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velk
