/*
 * Builds a list page from the stored results of the automatic run and of the IMEI test, with links
 * to the screens that produce those results.
 */
#include "StorageIdentityView.h"

#include "results/ResultLine.h"
#include "results/ResultRows.h"
#include "ui/InsetGroupedList.h"
#include "ui/LinkRow.h"
#include "ui/ListSection.h"

namespace velk {

StorageIdentityView::StorageIdentityView(const Environment& env, QWidget* parent)
    : Page(parent) {
    setTitle(QStringLiteral("Storage & identity"));
    auto* list = new InsetGroupedList;

    auto* automatic = list->addSection(QStringLiteral("Read by the automatic test (step 2)"));
    for (ResultLine* row : resultRows({51, 52, 54, 77, 78}, env.store))
        automatic->addRow(row);
    // The destination copies env, so following the link needs nothing from this page.
    automatic->addRow(new LinkRow(QStringLiteral("Run the automatic tests")))->setDestination([env] {
        return env.screen(ScreenId::AutoTests);
    });

    auto* imei = list->addSection(QStringLiteral("IMEI (iOS cannot read it: type or scan)"));
    // The IMEI row is added only when resultLine returns one; the link to enter the IMEI is always
    // added.
    if (ResultLine* row = resultLine(55, env.store))
        imei->addRow(row);
    imei->addRow(new LinkRow(QStringLiteral("Enter or scan the IMEI")))->setDestination([env] {
        return env.screen(ScreenId::Imei);
    });

    setContent(list);
}

} // namespace velk
