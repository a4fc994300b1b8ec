/*
 * Builds a rounded box tinted green or red at 0.9 that holds one centred, white, bold title label;
 * text() reads that label back, and the banner expands horizontally.
 */
#include "ResultBanner.h"

#include "ui/Label.h"

namespace velk {

ResultBanner::ResultBanner(const QString& text, bool good, QWidget* parent)
    : RoundedBox(color(good ? SystemColor::green : SystemColor::red, 0.9), 16, QMargins(20, 20, 20, 20),
                 parent)
    , m_good(good)
    , m_label(new Label(text, textFont(TextStyle::title2, FontWeight::bold), color(SystemColor::white))) {
    m_label->setAlignment(Qt::AlignCenter);
    addWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString ResultBanner::text() const {
    return m_label->text();
}

} // namespace velk
