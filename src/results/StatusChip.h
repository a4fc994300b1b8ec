#pragma once

#include "results/TestStatus.h"
#include "ui/Theme.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace velk {

// What the chip of a status shows: its text and its colour. No status (no result yet) is "—".
struct ChipLook {
    QString text;
    SystemColor color;

    friend bool operator==(const ChipLook&, const ChipLook&) = default;
};

ChipLook chipLook(std::optional<TestStatus> status);

// The coloured capsule that names a verdict ("PASS" in green, "FAIL" in red, ...): the text in
// caption 2 bold and the full status colour, on that colour at opacity 0.2. Read-only.
//     auto* chip = new StatusChip(store.status(test.id));
//     chip->setStatus(store.status(test.id));   // on refresh
class StatusChip : public QWidget {
    Q_OBJECT

public:
    explicit StatusChip(std::optional<TestStatus> status = std::nullopt, QWidget* parent = nullptr);

    std::optional<TestStatus> status() const { return m_status; }
    void setStatus(std::optional<TestStatus> status);
    QString text() const { return chipLook(m_status).text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<TestStatus> m_status;
};

} // namespace velk
