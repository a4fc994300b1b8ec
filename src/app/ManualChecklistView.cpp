/*
 * Builds a one-section list with one `ManualRow` per catalogue test of the group, in the order
 * `testsInGroup` returns them, and titles the page with the group's name. A group without tests
 * gives an empty section.
 */
#include "ManualChecklistView.h"

#include "components/ManualRow.h"
#include "results/Catalogue.h"
#include "ui/InsetGroupedList.h"
#include "ui/ListSection.h"

namespace velk {

ManualChecklistView::ManualChecklistView(const Environment& env, const QString& group, QWidget* parent)
    : Page(parent)
    , m_group(group) {
    setTitle(group);
    auto* list = new InsetGroupedList;
    ListSection* section = list->addSection();
    for (const QTest& test : testsInGroup(group))
        section->addRow(new ManualRow(env, test));
    setContent(list);
}

} // namespace velk
