#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace velk::test {

// How many lines of `card` that the operator can see show exactly `text`.
inline int linesShowing(const QWidget& card, const QString& text) {
    int count = 0;
    for (const QLabel* label : card.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&card) && label->text() == text)
            ++count;
    }
    return count;
}

} // namespace velk::test
