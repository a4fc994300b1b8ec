#pragma once

#include "ui/RoundedBox.h"

namespace velk {

class Label;

// The large verdict sentence with which a full-screen test announces its outcome: white bold
// text, centred, on green (passed) or red, across the full width.
//     column->addWidget(new ResultBanner(QStringLiteral("All 96 cells touched"), true));
class ResultBanner : public RoundedBox {
    Q_OBJECT

public:
    ResultBanner(const QString& text, bool good, QWidget* parent = nullptr);

    QString text() const;
    bool isGood() const { return m_good; }
    Label* label() const { return m_label; }

private:
    bool m_good;
    Label* m_label;
};

} // namespace velk
