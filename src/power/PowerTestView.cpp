#include "PowerTestView.h"

#include "BatteryHealthCard.h"
#include "ButtonWatcher.h"
#include "ChargeProbe.h"
#include "WirelessProbe.h"
#include "components/InspectionCard.h"
#include "components/NotPresentLine.h"
#include "components/TestCard.h"
#include "platform/Platform.h"
#include "platform/Session.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/Theme.h"

#include <QShowEvent>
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
    buildButtons(list->addSection(QStringLiteral("Buttons")));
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

void PowerTestView::buildButtons(ListSection* section) {
    m_buttons = new ButtonWatcher(*m_env.platform.session, this);
    ButtonWatcher* watcher = m_buttons;

    m_powerLine = new Label({}, TextStyle::footnote);
    m_powerCard = section->addRow(new TestCard(
        m_env, *catalogueTest(30), true,
        [watcher] { return watcher->powerSeen() ? QStringLiteral("lock/unlock cycle seen") : QString(); },
        TestMethod::operatorConfirmed, m_powerLine));

    m_volumeLine = new Label({}, monospacedFont(TextStyle::footnote), color(SystemColor::label));
    m_volumeCard = section->addRow(new TestCard(
        m_env, *catalogueTest(31), true,
        [watcher] {
            const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
            return QStringLiteral("up: ") + flag(watcher->volUp()) + QStringLiteral(", down: ") +
                   flag(watcher->volDown());
        },
        TestMethod::operatorConfirmed, m_volumeLine));

    section->addRow(new InspectionCard(m_env, *catalogueTest(32)));

    refreshButtons();
    connect(m_buttons, &ButtonWatcher::changed, this, &PowerTestView::refreshButtons);
    // A card shows its line again after "Retest": a missing source then unlocks it again.
    m_powerLine->installEventFilter(this);
    m_volumeLine->installEventFilter(this);
    Session* session = m_env.platform.session.get();
    for (auto presenceChanged : {&Session::lockPresenceChanged, &Session::outputVolumePresenceChanged}) {
        connect(session, presenceChanged, this, [this] {
            refreshButtons();
            if (m_watching)
                markMissingSources();
        });
    }
}

bool PowerTestView::lockAbsent() const {
    return m_env.platform.session->lockPresence() == SensorPresence::absent;
}

bool PowerTestView::volumeAbsent() const {
    return m_env.platform.session->outputVolumePresence() == SensorPresence::absent;
}

void PowerTestView::refreshButtons() {
    // A return to the foreground still counts without a lock to watch.
    if (m_buttons->powerSeen())
        showReadingOrNotPresent(*m_powerLine, QStringLiteral("Power button press detected ✓"), false);
    else
        showReadingOrNotPresent(*m_powerLine,
                                QStringLiteral("Waiting: press the side button, wake and unlock the phone…"),
                                lockAbsent());
    const auto mark = [](bool seen) { return seen ? QStringLiteral("✓") : QStringLiteral("…"); };
    showReadingOrNotPresent(*m_volumeLine,
                            QStringLiteral("Volume up ") + mark(m_buttons->volUp()) +
                                QStringLiteral("   Volume down ") + mark(m_buttons->volDown()) +
                                QStringLiteral("   level ") +
                                QString::number(int(m_buttons->volume() * 100.0f)) + u'%',
                            volumeAbsent());
}

void PowerTestView::markMissingSources() {
    QList<qint64> missing;
    if (lockAbsent())
        missing << 30;
    if (volumeAbsent())
        missing << 31;
    if (!missing.isEmpty())
        m_env.store.markRan(missing);
}

// A minimised window coming back is no new showing: the watcher keeps its noted absence, which
// counts whatever its reason.
void PowerTestView::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (event->spontaneous())
        return;
    m_buttons->start(m_env.store);
    m_watching = true;
    markMissingSources();
}

void PowerTestView::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        m_buttons->stop();
        m_watching = false;
    }
    Page::hideEvent(event);
}

bool PowerTestView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && m_watching && (watched == m_powerLine || watched == m_volumeLine))
        markMissingSources();
    return Page::eventFilter(watched, event);
}

} // namespace velk
