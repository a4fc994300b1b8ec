/*
 * Builds the Connectivity page as an inset grouped list. The first section holds result rows read
 * from the store for each id in automaticIds, in that list's order, followed by a link back to the
 * automatic tests screen. It is followed by one section each for the call, SMS and Bluetooth audio
 * cards. Each card gets its own test id, name and category, and shares the page's environment.
 */
#include "ConnectivityTestView.h"

#include "BluetoothAudioCard.h"
#include "CallCard.h"
#include "SMSCard.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultRows.h"
#include "ui/InsetGroupedList.h"
#include "ui/LinkRow.h"
#include "ui/ListSection.h"

namespace velk {

namespace {

// The radios, the location hardware, the SIMs and the mobile network, in the order the operator
// checks them (not the catalogue's).
const QList<qint64> automaticIds{42, 62, 43, 63, 44, 45, 46, 60, 61, 47, 59, 48};

} // namespace

ConnectivityTestView::ConnectivityTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Connectivity"));
    auto* list = new InsetGroupedList;

    auto* automatic = list->addSection(
        QStringLiteral("Read by the automatic test (run it in step 2; join Wi-Fi, insert a SIM first)"));
    for (ResultLine* row : resultRows(automaticIds, m_env.store))
        automatic->addRow(row);
    // The destination is asked of the environment each time the lambda runs, not while the page is
    // built.
    automatic->addRow(new LinkRow(QStringLiteral("Run the automatic tests again")))->setDestination([this] {
        return m_env.screen(ScreenId::AutoTests);
    });

    list->addSection(QStringLiteral("Call test"))
        ->addRow(new CallCard(
            m_env, QTest{49, QStringLiteral("Call & earpiece path"), QStringLiteral("Connectivity")}));
    list->addSection(QStringLiteral("SMS test"))
        ->addRow(
            new SMSCard(m_env, QTest{50, QStringLiteral("SMS capability"), QStringLiteral("Connectivity")}));
    list->addSection(QStringLiteral("Bluetooth audio"))
        ->addRow(new BluetoothAudioCard(
            m_env, QTest{72, QStringLiteral("Bluetooth audio pairing"), QStringLiteral("Connectivity")}));

    setContent(list);
}

} // namespace velk
