/*
 * Builds the battery and ports page as an inset list with five sections: battery health, wired
 * charging, wireless charging, buttons and port inspection. The charging sections only display the
 * app-wide probes obtained through forApp and start their runs. Their state comes back through the
 * probes' signals and the store's result signals into small refresh lambdas. The buttons section
 * owns a ButtonWatcher, which is started when the page is shown and stopped when it is hidden. The
 * watcher's changed signal drives refreshButtons.
 */
#include "PowerTestView.h"

#include "BatteryHealthCard.h"
#include "ButtonWatcher.h"
#include "ChargeProbe.h"
#include "WirelessProbe.h"
#include "components/AbsentPartLine.h"
#include "components/InspectionCard.h"
#include "components/TestCard.h"
#include "platform/Platform.h"
#include "platform/Session.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "results/TestIds.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/Theme.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace velk {

namespace {

// A button card's content: its reading line with the absent line of its source below.
QWidget* lineAndAbsentLine(Label* line, AbsentPartLine* absent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(line);
    column->addWidget(absent);
    return content;
}

} // namespace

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
    list->addSection(QStringLiteral("Port"))
        ->addRow(new InspectionCard(m_env, *catalogueTest(TestId::portCondition)));

    setContent(list);
}

void PowerTestView::buildCharging(ListSection* section) {
    // The button text is empty here and is filled by refresh below from the probe's running state.
    m_chargeButton = section->addRow(new Button(QString(), ButtonStyle::borderedProminent));
    m_chargeStatus = section->addRow(new Label({}, TextStyle::footnote));
    m_chargeStatus->setTextFormat(Qt::PlainText);
    m_chargeStatus->setWordWrap(true);
    for (qint64 id : {TestId::usbCharging, TestId::chargingCurrent, TestId::chargingStability})
        section->addRow(new ResultLine(*catalogueTest(id), m_env.store));

    // One lambda updates both the button and the status line, so either probe signal causes the
    // same complete redraw.
    const auto refresh = [this] {
        m_chargeButton->setText(m_probe.running() ? QStringLiteral("Running…")
                                                  : QStringLiteral("Start charging test (about 1 minute)"));
        // The button is disabled while a run is going on; run itself also returns at once if it is
        // called again.
        m_chargeButton->setEnabled(!m_probe.running());
        m_chargeStatus->setText(m_probe.status());
    };
    // Called once now, so a page opened during a run shows that run's state immediately.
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

    // The card's value callback reads the probe's current status each time the card asks for it.
    WirelessProbe* probe = &m_wireless;
    m_wirelessCard = section->addRow(new TestCard(
        m_env, *catalogueTest(TestId::wirelessCharging), true, [probe] { return probe->status(); },
        TestMethod::operatorConfirmed, controls));

    const auto refresh = [this] {
        m_wirelessButton->setText(m_wireless.running() ? QStringLiteral("Waiting…")
                                                       : QStringLiteral("Start wireless test"));
        m_wirelessButton->setEnabled(!m_wireless.running());
        m_wirelessStatus->setText(m_wireless.status());
        // A verdict records the status as its value, which the card then shows: not twice.
        const std::optional<TestResult> result = m_env.store.result(TestId::wirelessCharging);
        // After a reset there is no result, so the status line is shown again even when the status
        // text has not changed.
        m_wirelessStatus->setVisible(m_wireless.running() || !result || result->value != m_wireless.status());
    };
    refresh();
    connect(&m_wireless, &WirelessProbe::runningChanged, this, refresh);
    connect(&m_wireless, &WirelessProbe::statusChanged, this, refresh);
    // Results for other tests are ignored, since only the wireless result affects the visibility
    // condition.
    connect(&m_env.store, &ResultStore::resultChanged, this, [refresh](qint64 id) {
        if (id == TestId::wirelessCharging)
            refresh();
    });
    // A reset clears the wireless result, which changes the visibility condition, so the view must
    // refresh.
    connect(&m_env.store, &ResultStore::resultsReset, this, refresh);
    connect(m_wirelessButton, &QAbstractButton::clicked, this, [this] { m_wireless.run(m_env.store); });
}

void PowerTestView::buildButtons(ListSection* section) {
    // Parented to the page, so the watcher and its flags last as long as the page, across hides
    // and shows.
    m_buttons = new ButtonWatcher(*m_env.platform.session, this);
    ButtonWatcher* watcher = m_buttons;

    m_powerLine = new Label({}, TextStyle::footnote);
    m_powerAbsent = new AbsentPartLine(m_env.store, TestId::powerButton);
    // The power card's value callback gives an empty string until the watcher has seen a lock
    // cycle.
    m_powerCard = section->addRow(new TestCard(
        m_env, *catalogueTest(TestId::powerButton), true,
        [watcher] { return watcher->powerSeen() ? QStringLiteral("lock/unlock cycle seen") : QString(); },
        TestMethod::operatorConfirmed, lineAndAbsentLine(m_powerLine, m_powerAbsent)));

    m_volumeLine = new Label({}, monospacedFont(TextStyle::footnote), color(SystemColor::label));
    m_volumeAbsent = new AbsentPartLine(m_env.store, TestId::volumeButtons);
    m_volumeCard = section->addRow(new TestCard(
        m_env, *catalogueTest(TestId::volumeButtons), true,
        [watcher] {
            // The volume card's value reports both flags literally, e.g. "up: true, down: false".
            const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
            return QStringLiteral("up: ") + flag(watcher->volUp()) + QStringLiteral(", down: ") +
                   flag(watcher->volDown());
        },
        TestMethod::operatorConfirmed, lineAndAbsentLine(m_volumeLine, m_volumeAbsent)));

    section->addRow(new InspectionCard(m_env, *catalogueTest(TestId::otherKeys)));

    // Draws the initial state before any watcher or session signal arrives.
    refreshButtons();
    connect(m_buttons, &ButtonWatcher::changed, this, &PowerTestView::refreshButtons);
    Session* session = m_env.platform.session.get();
    // A presence change alters the absent and visible choices in refreshButtons even when the
    // watcher emits nothing; lock presence reaches the page only through this connection.
    for (auto presenceChanged : {&Session::lockPresenceChanged, &Session::outputVolumePresenceChanged})
        connect(session, presenceChanged, this, &PowerTestView::refreshButtons);
}

bool PowerTestView::lockAbsent() const {
    return m_env.platform.session->lockPresence() == SensorPresence::absent;
}

bool PowerTestView::volumeAbsent() const {
    return m_env.platform.session->outputVolumePresence() == SensorPresence::absent;
}

void PowerTestView::refreshButtons() {
    // A return to the foreground still counts without a lock to watch.
    const bool powerSeen = m_buttons->powerSeen();
    m_powerLine->setText(powerSeen
                             ? QStringLiteral("Power button press detected ✓")
                             : QStringLiteral("Waiting: press the side button, wake and unlock the phone…"));
    // The waiting line hides only when no lock can be observed and no press has been seen.
    m_powerLine->setVisible(powerSeen || !lockAbsent());
    m_powerAbsent->setAbsent(!powerSeen && lockAbsent());

    const auto mark = [](bool seen) { return seen ? QStringLiteral("✓") : QStringLiteral("…"); };
    m_volumeLine->setText(QStringLiteral("Volume up ") + mark(m_buttons->volUp()) +
                          QStringLiteral("   Volume down ") + mark(m_buttons->volDown()) +
                          QStringLiteral("   level ") + QString::number(int(m_buttons->volume() * 100.0f)) +
                          u'%');
    m_volumeLine->setVisible(!volumeAbsent());
    m_volumeAbsent->setAbsent(volumeAbsent());
}

// A minimised window coming back is no new showing: the watcher keeps its noted absence, which
// counts whatever its reason.
void PowerTestView::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (event->spontaneous())
        return;
    // start drops any earlier connections first, so a show without a preceding hide still connects
    // each handler only once.
    m_buttons->start(m_env.store);
}

void PowerTestView::hideEvent(QHideEvent* event) {
    // Only a non-spontaneous hide stops the watcher. Minimising keeps it listening, so a lock that
    // happens while minimised still counts.
    if (!event->spontaneous())
        m_buttons->stop();
    // The base handler runs after the watcher has been stopped.
    Page::hideEvent(event);
}

} // namespace velk
