#include "PowerTestView.h"

#include "BatteryHealthCard.h"
#include "ChargeProbe.h"
#include "WirelessProbe.h"
#include "components/InspectionCard.h"
#include "components/TestCard.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

#include <QVBoxLayout>

namespace velk {

PowerTestView::PowerTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_probe(ChargeProbe::forApp(env))
    , m_wireless(WirelessProbe::forApp(env)) {
    setTitle(QStringLiteral("Battery & ports"));
    auto* list = new InsetGroupedList;

    m_health = list->addSection(
                       QStringLiteral("Battery health (iOS keeps it from apps: read it on the phone, or the "
                                      "PC reads it over USB)"))
                   ->addRow(new BatteryHealthCard(m_env));
    buildCharging(
        list->addSection(QStringLiteral("Charging (26, 66, 80): plug a charger cable in and press Start")));
    buildWireless(list->addSection(QStringLiteral("Wireless charging (28)")));
    auto* buttons = list->addSection(QStringLiteral("Buttons"));
    buttons->addRow(new InspectionCard(m_env, *catalogueTest(32)));
    list->addSection(QStringLiteral("Port"))->addRow(new InspectionCard(m_env, *catalogueTest(73)));

    setContent(list);
}

void PowerTestView::buildCharging(ListSection* section) {
    m_chargeButton = section->addRow(new Button(QString(), ButtonStyle::borderedProminent));
    m_chargeStatus = section->addRow(new Label({}, TextStyle::footnote));
    m_chargeStatus->setTextFormat(Qt::PlainText);
    m_chargeStatus->setWordWrap(true);
    for (qint64 id : {26, 66, 80})
        section->addRow(new ResultLine(*catalogueTest(id), m_env.store));

    const auto refresh = [this] {
        m_chargeButton->setText(m_probe.running() ? QStringLiteral("Running…")
                                                  : QStringLiteral("Start charging test (about 1 minute)"));
        m_chargeButton->setEnabled(!m_probe.running());
        m_chargeStatus->setText(m_probe.status());
    };
    refresh();
    connect(&m_probe, &ChargeProbe::runningChanged, this, refresh);
    connect(&m_probe, &ChargeProbe::statusChanged, this, refresh);
    // The run belongs to the app's probe and goes on when this screen is gone.
    connect(m_chargeButton, &QAbstractButton::clicked, this, [this] { m_probe.run(m_env.store); });
}

void PowerTestView::buildWireless(ListSection* section) {
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_wirelessButton = new Button(QString(), ButtonStyle::bordered);
    m_wirelessStatus = new Label({}, TextStyle::footnote);
    m_wirelessStatus->setTextFormat(Qt::PlainText);
    m_wirelessStatus->setWordWrap(true);
    column->addWidget(m_wirelessButton, 0, Qt::AlignLeft);
    column->addWidget(m_wirelessStatus);

    WirelessProbe* probe = &m_wireless;
    m_wirelessCard = section->addRow(new TestCard(
        m_env, *catalogueTest(28), true, [probe] { return probe->status(); }, TestMethod::operatorConfirmed,
        controls));

    const auto refresh = [this] {
        m_wirelessButton->setText(m_wireless.running() ? QStringLiteral("Waiting…")
                                                       : QStringLiteral("Start wireless test"));
        m_wirelessButton->setEnabled(!m_wireless.running());
        m_wirelessStatus->setText(m_wireless.status());
    };
    refresh();
    connect(&m_wireless, &WirelessProbe::runningChanged, this, refresh);
    connect(&m_wireless, &WirelessProbe::statusChanged, this, refresh);
    connect(m_wirelessButton, &QAbstractButton::clicked, this, [this] { m_wireless.run(m_env.store); });
}

} // namespace velk
