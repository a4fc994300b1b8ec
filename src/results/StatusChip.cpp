/*
 * Maps a status to its chip look and draws that look as a fixed-size pill. The size hint measures
 * the same text the paint event writes, so the two agree on every label.
 */
#include "StatusChip.h"

#include <QPainter>

namespace velk {

namespace {

// Pixels between the text and the pill's edge, on each side.
constexpr int paddingX = 7;
constexpr int paddingY = 3;

} // namespace

ChipLook chipLook(std::optional<TestStatus> status) {
    // No result yet gets the dash in gray.
    if (!status)
        return {QStringLiteral("\u2014"), SystemColor::gray};
    switch (*status) {
    case TestStatus::pass:
        return {QStringLiteral("PASS"), SystemColor::green};
    case TestStatus::fail:
        return {QStringLiteral("FAIL"), SystemColor::red};
    case TestStatus::na:
        return {QStringLiteral("N/A"), SystemColor::orange};
    case TestStatus::unsupported:
        return {QStringLiteral("UNSUPP"), SystemColor::orange};
    case TestStatus::inconclusive:
        return {QStringLiteral("CHECK"), SystemColor::blue};
    case TestStatus::blocked:
        return {QStringLiteral("BLOCKED"), SystemColor::blue};
    }
    // Reached only if the status holds a value outside the listed enumerators; it falls back to
    // the no-result look.
    return {QStringLiteral("\u2014"), SystemColor::gray};
}

StatusChip::StatusChip(std::optional<TestStatus> status, QWidget* parent)
    : QWidget(parent)
    , m_status(status) {
    setFont(textFont(TextStyle::caption2, FontWeight::bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusChip::setStatus(std::optional<TestStatus> status) {
    if (status == m_status)
        return;
    m_status = status;
    // The labels differ in width, for example "N/A" and "BLOCKED", so the layout must ask for a
    // new size hint.
    updateGeometry();
    update();
}

QSize StatusChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // For example, a text 40 px wide and 12 px high gives a hint of 54 × 18.
    return QSize(metrics.horizontalAdvance(text()) + 2 * paddingX, metrics.height() + 2 * paddingY);
}

void StatusChip::paintEvent(QPaintEvent*) {
    const ChipLook look = chipLook(m_status);
    const QColor full = color(look.color);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(full, 0.2));
    const QRectF box(rect());
    // A corner radius of half the height turns the short sides into full semicircles.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(full);
    painter.drawText(rect(), Qt::AlignCenter, look.text);
}

} // namespace velk
