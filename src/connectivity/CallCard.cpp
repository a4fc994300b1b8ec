/*
 * Builds the call test's card and wires it together. The number field and the result store's
 * signals all lead to refresh, which enables Call, shows the watcher's status and hides the "made
 * the call" button once the test has run. Call turns the typed number into its dial form, tells
 * the watcher to expect a placed call and hands a tel URL to the platform; the outcome of that
 * hand-over then shows either the modem line or the absent line. The watcher is made on the first
 * show rather than here, so every reader of it checks for null.
 */
#include "CallCard.h"

#include "CallWatcher.h"
#include "PhoneNumber.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "platform/CallsAndMessages.h"
#include "platform/Platform.h"
#include "platform/Session.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Label.h"

#include <QVBoxLayout>

namespace velk {

CallCard::CallCard(const Environment& env, const QTest& test, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_test(test) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The value text is read through a lambda each time it is needed, so it follows the watcher's
    // latest connected seconds. makeControls runs as an argument of this call, so m_number, m_call
    // and m_madeCall exist before the connects below use them.
    m_card = new TestCard(
        m_env, m_test, true, [this] { return valueText(); }, TestMethod::operatorConfirmed, makeControls());
    layout->addWidget(m_card);

    ResultStore& store = m_env.store;
    const qint64 id = m_test.id;
    connect(m_number, &QLineEdit::textChanged, this, &CallCard::refresh);
    connect(m_call, &QAbstractButton::clicked, this, &CallCard::dial);
    // Manual confirmation of the test; ranChanged is connected below to refresh, which hides this
    // button once hasRun reports the test.
    connect(m_madeCall, &QAbstractButton::clicked, this, [&store, id] { store.markRan({id}); });
    connect(&store, &ResultStore::ranChanged, this, &CallCard::refresh);
    connect(&store, &ResultStore::resultsReset, this, &CallCard::refresh);
    // Back from the system's call screen after "Call".
    connect(m_env.platform.session.get(), &Session::didBecomeActive, this, [this, &store, id] {
        // Counts only after this card has dialed: coming back from the system's call screen marks
        // the test even when no call was observed. m_dialed is never set back to false, so every
        // later activation marks it again.
        if (m_dialed)
            store.markRan({id});
    });
    // Sets the enabled state and visibility before any signal arrives; the watcher is still null
    // here, so the status line starts empty.
    refresh();
}

CallCard::~CallCard() = default;

QWidget* CallCard::makeControls() {
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_number = new TextField(QStringLiteral("Number you may call (e.g. your own other phone)"),
                             TextField::Look::roundedBorder);
    // The hint only shapes the on-screen keyboard; the text may still hold any characters, which
    // dialForm and hasEnoughDigits filter out.
    m_number->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(new CaptionedField(m_number));

    m_call = new Button(QStringLiteral("Call"), ButtonStyle::borderedProminent);
    column->addWidget(m_call, 0, Qt::AlignLeft);

    m_state = new Label({}, TextStyle::footnote);
    column->addWidget(m_state);

    m_handOver = new Label(QStringLiteral("Could not reach the modem."), TextStyle::footnote,
                           SystemColor::secondaryLabel);
    // Stays hidden until a hand-over reports the service unreachable.
    m_handOver->hide();
    column->addWidget(m_handOver);
    m_absent = new AbsentPartLine(m_env.store, m_test.id,
                                  QStringLiteral("Nothing on this device can place the call."));
    column->addWidget(m_absent);

    m_madeCall = new Button(QStringLiteral("I made the call and listened both ways"), ButtonStyle::bordered);
    column->addWidget(m_madeCall, 0, Qt::AlignLeft);
    m_madeCallCaption = new Label(QStringLiteral("Pass / Fail unlock after the call, or with this button."),
                                  TextStyle::caption, SystemColor::secondaryLabel);
    column->addWidget(m_madeCallCaption);
    return controls;
}

void CallCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show makes the watcher; later shows return here, so its signals are never
    // connected twice and the state of the followed call is kept.
    if (m_watcher)
        return;
    m_watcher = new CallWatcher(*m_env.platform.callsAndMessages, *m_env.platform.session, this);
    ResultStore& store = m_env.store;
    const qint64 id = m_test.id;
    connect(m_watcher, &CallWatcher::stateChanged, this, &CallCard::refresh);
    // The lambda reads finished() rather than assuming it, and marks the test as run once a call
    // of the card has ended.
    connect(m_watcher, &CallWatcher::finishedChanged, this, [this, &store, id] {
        if (m_watcher->finished())
            store.markRan({id});
    });
    refresh();
}

void CallCard::dial() {
    const QString number = dialForm(m_number->text());
    // The dial form counts a '+' as well: "+1 2" becomes "+12", three characters, which is enough
    // here.
    if (number.size() < minimumDigits)
        return;
    // A "tel://" URL can be made of any dial form: it holds only "+" and digits.
    m_dialed = true;
    m_handOver->hide();
    // Set before the URL goes out, so the first new outgoing call reported after this point is
    // taken as the card's.
    if (m_watcher)
        m_watcher->expectPlacedCall();
    // The hand-over result arrives later and is delivered to handedOver with this card as the
    // context object.
    QCoro::connect(m_env.platform.callsAndMessages->openURL(QStringLiteral("tel://") + number, this), this,
                   [this](URLHandOver handOver) { handedOver(handOver); });
}

void CallCard::handedOver(URLHandOver handOver) {
    // Only a call the system took can come.
    if (handOver != URLHandOver::handedOver && m_watcher)
        m_watcher->dropExpectedCall();
    m_handOver->setVisible(handOver == URLHandOver::serviceUnreachable);
    // A modem that does not answer is not known to be absent.
    m_absent->setAbsent(handOver == URLHandOver::nothingTakesIt);
}

QString CallCard::valueText() const {
    // Before the first show, or when no call connected, this passes 0, so the text says the call
    // was judged by the operator.
    return callValueText(m_watcher ? m_watcher->connectedSeconds() : 0);
}

void CallCard::refresh() {
    // Only digits count here: "(12) 3" keeps "123" and enables Call.
    m_call->setEnabled(hasEnoughDigits(m_number->text()));
    m_state->setText(m_watcher ? m_watcher->state() : QString());
    const bool exercised = m_env.store.hasRun(m_test.id);
    m_madeCall->setVisible(!exercised);
    m_madeCallCaption->setVisible(!exercised);
}

} // namespace velk
