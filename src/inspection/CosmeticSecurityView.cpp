/*
 * Builds a list page with three sections: two manual inspection cards, the stored results of the
 * automatic security tests, and one card for the stolen-phone check. The number in each QTest is
 * the test id that its card uses.
 */
#include "CosmeticSecurityView.h"

#include "components/InspectionCard.h"
#include "results/ResultLine.h"
#include "results/ResultRows.h"
#include "ui/InsetGroupedList.h"
#include "ui/ListSection.h"

namespace velk {

CosmeticSecurityView::CosmeticSecurityView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Cosmetic & security"));
    auto* list = new InsetGroupedList;

    auto* physical = list->addSection(QStringLiteral("Physical inspection"));
    physical->addRow(new InspectionCard(
        m_env, QTest{74, QStringLiteral("SIM tray & liquid-damage indicator"), QStringLiteral("Cosmetic")}));
    physical->addRow(
        new InspectionCard(m_env, QTest{75, QStringLiteral("Accessories present (charger/cable/box)"),
                                        QStringLiteral("Cosmetic")}));

    auto* security = list->addSection(QStringLiteral("Security (read by the automatic test)"));
    // Rows for tests 57 and 68 are read from the store and added in the order returned.
    for (ResultLine* row : resultRows({57, 68}, m_env.store))
        security->addRow(row);

    list->addSection(QStringLiteral("Stolen-phone check (82)"))
        ->addRow(new InspectionCard(m_env, QTest{82, QStringLiteral("Stolen / blacklisted IMEI check (KYM)"),
                                                 QStringLiteral("Security")}));

    setContent(list);
}

} // namespace velk
