#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "connectivity/CallCard.h"
#include "connectivity/CallWatcher.h"
#include "connectivity/PhoneNumber.h"
#include "connectivity/SMSCard.h"
#include "connectivity/SMSComposer.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Label.h"
#include "ui/Sheet.h"

#include <QPointer>
#include <QSignalSpy>

using velk::ObservedCall;
using velk::TestStatus;

namespace {

// Ids 49 and 50 are what the store is asked about through hasRun and results.
const velk::QTest callTest{49, QStringLiteral("Call & earpiece path"), QStringLiteral("Connectivity")};
const velk::QTest smsTest{50, QStringLiteral("SMS capability"), QStringLiteral("Connectivity")};

// Sentences shown by the watcher and the card, shared by many rows below.
const QString dialling = QStringLiteral("Dialling…");
const QString connectedLine = QStringLiteral("Call connected ✓ (speak, listen on the earpiece)");
const QString notConnected = QStringLiteral("Call ended without connecting.");

// The fields of ObservedCall are set here in order: the call's id, whether it is outgoing, whether
// it has connected and whether it has ended.
ObservedCall outgoing(const QString& id) {
    return {id, true, false, false};
}
ObservedCall ringingIn(const QString& id) {
    return {id, false, false, false};
}
ObservedCall connected(const QString& id, bool isOutgoing = true) {
    return {id, isOutgoing, true, false};
}
// An ended call still says whether it had connected, and that decides between the seconds sentence
// and notConnected.
ObservedCall ended(const QString& id, bool wasConnected, bool isOutgoing = true) {
    return {id, isOutgoing, wasConnected, true};
}

// One report of the call observer at a moment of the session's monotonic clock (after the card
// handed a call to the system, when `placed`), the sentence the watcher shows after it and whether
// the card's call has ended by then.
struct Step {
    // Milliseconds after the start of the row, added to the fake session's bootMs.
    qint64 atMs;
    // Whether expectPlacedCall is called just before this report, as a press of Call would.
    bool placed;
    ObservedCall call;
    QString state;
    // The expected value of finished() after this report; in the rows below it stays true once it
    // turns true.
    bool finished;
};

} // namespace

// Lets a QList<Step> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<Step>)

class TestCallAndSms : public QObject {
    Q_OBJECT

private slots:
    void numberForms_data();
    void numberForms();
    void watcherSentences_data();
    void watcherSentences();
    void callCardDialsTheDialForm();
    void callCardIsMarkedByAnEndedCallOrAReturn();
    void callCardSaysWhatCameOfTheHandOver_data();
    void callCardSaysWhatCameOfTheHandOver();
    void smsCardWithoutTexting_data();
    void smsCardWithoutTexting();
    void smsCardComposes();
    void composerClosedAnotherWayCancels();
    void sendingShowsWhileASendWaits();
};

// hasEnoughDigits needs three ASCII digits: rows with two give false, and rows with three or more
// give true. digitsOf keeps ASCII digits only; dialForm also keeps each plus sign but drops
// spaces, dashes, brackets, letters, star and hash.
void TestCallAndSms::numberForms_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("dialled");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("two digits") << "12"
                                << "12"
                                << "12" << false;
    QTest::newRow("plus and two digits") << "+12"
                                         << "12"
                                         << "+12" << false;
    QTest::newRow("plus and three digits") << "+123"
                                           << "123"
                                           << "+123" << true;
    QTest::newRow("spaces and dashes") << "12-3 4"
                                       << "1234"
                                       << "1234" << true;
    QTest::newRow("brackets keep the leading plus") << "+1 (23) 456"
                                                    << "123456"
                                                    << "+123456" << true;
    QTest::newRow("inner plus kept") << "12+34"
                                     << "1234"
                                     << "12+34" << true;
    QTest::newRow("letters dropped") << "1a2b"
                                     << "12"
                                     << "12" << false;
    // Star and hash are dropped, so "*#06#" keeps only two digits and Call stays disabled.
    QTest::newRow("star and hash") << "*#06#"
                                   << "06"
                                   << "06" << false;
    // The 1 that carries a combining mark is dropped with its mark, leaving the three digits 2, 3
    // and 4.
    QTest::newRow("digit with a combining mark") << QStringLiteral("1\u03032 3 4") << "234"
                                                 << "234" << true;
    // Digits of other scripts are not ASCII, so all of them go and nothing is left.
    QTest::newRow("other scripts' digits") << QStringLiteral("\u0661\u0662\u0663") << ""
                                           << "" << false;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << false;
}

void TestCallAndSms::numberForms() {
    QFETCH(QString, typed);
    QFETCH(QString, digits);
    QFETCH(QString, dialled);
    QFETCH(bool, enabled);
    QCOMPARE(velk::digitsOf(typed), digits);
    QCOMPARE(velk::dialForm(typed), dialled);
    QCOMPARE(velk::hasEnoughDigits(typed), enabled);
}

// The seconds are whole seconds, rounded down, from the first connected report of the card's call
// to its end, and callValueText turns 0 into the operator sentence. In the first row, a connection
// at 5,000 ms and an end at 47,700 ms give 42,700 ms, which is 42 s.
void TestCallAndSms::watcherSentences_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("value");

    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    const QString c = QStringLiteral("c");
    const QString noCall = QStringLiteral("No call yet.");
    constexpr bool placed = true;
    QTest::newRow("connects, ends 42.7 s later")
        << QList<Step>{{0, placed, outgoing(a), dialling, false},
                       {5'000, false, connected(a), connectedLine, false},
                       {47'700, false, ended(a, true), QStringLiteral("Call ended after 42 s."), true}}
        << 42 << "call connected 42 s";
    // 900 ms rounds down to 0 s, so even a connected call is valued like one that never connected.
    QTest::newRow("ends within a second of connecting")
        << QList<Step>{{0, placed, connected(a), connectedLine, false},
                       {900, false, ended(a, true), QStringLiteral("Call ended after 0 s."), true}}
        << 0 << "call placed, judged by the operator";
    QTest::newRow("never connects") << QList<Step>{{0, placed, outgoing(a), dialling, false},
                                                   {30'000, false, ended(a, false), notConnected, true}}
                                    << 0 << "call placed, judged by the operator";
    // Counting from the second report would give 7 s; the row expects 10 s, counted from the
    // first.
    QTest::newRow("repeated connected reports keep the first time")
        << QList<Step>{{0, placed, connected(a), connectedLine, false},
                       {3'000, false, connected(a), connectedLine, false},
                       {10'000, false, ended(a, true), QStringLiteral("Call ended after 10 s."), true}}
        << 10 << "call connected 10 s";
    // Only the call the card placed counts: an incoming call, or one placed before "Call", is
    // someone else's.
    QTest::newRow("incoming call answered")
        << QList<Step>{{0, false, ringingIn(a), noCall, false},
                       {4'000, false, connected(a, false), noCall, false},
                       {19'000, false, ended(a, true, false), noCall, false}}
        << 0 << "call placed, judged by the operator";
    // Call a is connected before Call is pressed, so it is not the card's. The first outgoing call
    // after the press, b, is the card's, so a's end changes nothing and b's unconnected end
    // finishes the card.
    QTest::newRow("a call already on when Call is pressed")
        << QList<Step>{{0, false, connected(a), noCall, false},
                       {1'000, placed, connected(a), noCall, false},
                       {2'000, false, outgoing(b), dialling, false},
                       {9'000, false, ended(a, true), dialling, false},
                       {12'000, false, ended(b, false), notConnected, true}}
        << 0 << "call placed, judged by the operator";
    // Each placed call counts its own seconds; one that never connects says so and leaves the last
    // connected call's seconds.
    QTest::newRow("two calls in a row")
        << QList<Step>{{0, placed, connected(a), connectedLine, false},
                       {20'000, false, ended(a, true), QStringLiteral("Call ended after 20 s."), true},
                       {60'000, placed, outgoing(b), dialling, true},
                       {65'000, false, connected(b), connectedLine, true},
                       {70'500, false, ended(b, true), QStringLiteral("Call ended after 5 s."), true},
                       {90'000, placed, outgoing(c), dialling, true},
                       {95'000, false, ended(c, false), notConnected, true}}
        << 5 << "call connected 5 s";
    // Call waiting: another call that comes and goes while the card's own is connected changes
    // nothing.
    QTest::newRow("another call meanwhile")
        << QList<Step>{{0, placed, connected(a), connectedLine, false},
                       {10'000, false, ringingIn(b), connectedLine, false},
                       {12'000, false, connected(b, false), connectedLine, false},
                       {30'000, false, ended(b, true, false), connectedLine, false},
                       {32'000, false, outgoing(c), connectedLine, false},
                       {33'000, false, ended(c, false), connectedLine, false},
                       {45'000, false, ended(a, true), QStringLiteral("Call ended after 45 s."), true}}
        << 45 << "call connected 45 s";
}

void TestCallAndSms::watcherSentences() {
    QFETCH(QList<Step>, steps);
    QFETCH(int, seconds);
    QFETCH(QString, value);

    // A bare FakePlatform is enough here, since the watcher takes only the call observer and the
    // session.
    velk::FakePlatform fake;
    velk::CallWatcher watcher(fake.callsAndMessages, fake.session);
    QCOMPARE(watcher.state(), QStringLiteral("No call yet."));
    QSignalSpy finished(&watcher, &velk::CallWatcher::finishedChanged);
    const qint64 start = fake.session.bootMs;
    for (const Step& step : steps) {
        // Moving bootMs is the only way time passes for the watcher; nothing in the row sleeps.
        fake.session.bootMs = start + step.atMs;
        if (step.placed)
            watcher.expectPlacedCall();
        fake.callsAndMessages.report(step.call);
        QCOMPARE(watcher.state(), step.state);
        QCOMPARE(watcher.finished(), step.finished);
        if (step.call.hasEnded)
            QVERIFY(!watcher.connectedAt(step.call.id));
    }
    // finishedChanged fires at most once, even over several calls, because in these rows finished
    // turns true only once.
    QCOMPARE(finished.size(), steps.back().finished ? 1 : 0);
    QCOMPARE(watcher.connectedSeconds(), seconds);
    QCOMPARE(velk::callValueText(watcher.connectedSeconds()), value);
}

void TestCallAndSms::callCardDialsTheDialForm() {
    velk::TestEnvironment t;
    velk::CallCard card(t.env, callTest);
    // Nothing follows calls before the card is shown.
    QVERIFY(!card.watcher());
    QCOMPARE(t.fake.callsAndMessages.liveObservers(), 0);
    card.show();
    QVERIFY(card.watcher());
    QCOMPARE(card.stateLabel()->text(), QStringLiteral("No call yet."));
    QCOMPARE(card.numberField()->placeholderText(),
             QStringLiteral("Number you may call (e.g. your own other phone)"));

    // +12 has two digits, so Call is disabled and clicking it hands nothing over.
    card.numberField()->setText(QStringLiteral("+12"));
    QVERIFY(!card.callButton()->isEnabled());
    card.callButton()->click();
    QVERIFY(t.fake.callsAndMessages.openedURLs.isEmpty());
    QVERIFY(!card.dialed());

    card.numberField()->setText(QStringLiteral("+123"));
    QVERIFY(card.callButton()->isEnabled());
    card.callButton()->click();
    card.numberField()->setText(QStringLiteral("12-3 4"));
    card.callButton()->click();
    QCOMPARE(t.fake.callsAndMessages.openedURLs, (QStringList{"tel://+123", "tel://1234"}));
    QVERIFY(card.dialed());
    // Handing a call over marks nothing by itself.
    QVERIFY(!t.store.hasRun(49));

    // The watcher lives as long as the card.
    {
        velk::CallCard gone(t.env, callTest);
        gone.show();
    }
    // The card that went out of scope left no observer behind; only the first card's watcher is
    // still live.
    QCOMPARE(t.fake.callsAndMessages.liveObservers(), 1);
}

void TestCallAndSms::callCardIsMarkedByAnEndedCallOrAReturn() {
    {
        // Three separate scopes, each with a fresh environment, store and card.
        velk::TestEnvironment t;
        velk::CallCard card(t.env, callTest);
        card.show();
        QVERIFY(card.madeCallButton()->isVisible());
        // Someone else's call, connected for 42 s and ended, with no "Call" pressed: nothing.
        t.fake.callsAndMessages.report(connected(QStringLiteral("x"), false));
        // Time passes on the session clock between the connection and the end, as in the watcher
        // rows.
        t.fake.session.bootMs += 42'700;
        t.fake.callsAndMessages.report(ended(QStringLiteral("x"), true, false));
        QCOMPARE(card.stateLabel()->text(), QStringLiteral("No call yet."));
        QVERIFY(!t.store.hasRun(49));

        // The card's own call, connected for 42 s; a waiting call that ends meanwhile unlocks nothing.
        card.numberField()->setText(QStringLiteral("+123"));
        card.callButton()->click();
        t.fake.callsAndMessages.report(outgoing(QStringLiteral("own")));
        t.fake.callsAndMessages.report(connected(QStringLiteral("own")));
        t.fake.callsAndMessages.report(connected(QStringLiteral("waiting"), false));
        t.fake.callsAndMessages.report(ended(QStringLiteral("waiting"), true, false));
        QCOMPARE(card.stateLabel()->text(), connectedLine);
        QVERIFY(!t.store.hasRun(49));
        t.fake.session.bootMs += 42'700;
        t.fake.callsAndMessages.report(ended(QStringLiteral("own"), true));
        QCOMPARE(card.stateLabel()->text(), QStringLiteral("Call ended after 42 s."));
        QVERIFY(t.store.hasRun(49));
        // Once the test is marked, the manual button and its caption are hidden.
        QVERIFY(!card.madeCallButton()->isVisible());
        QVERIFY(!card.madeCallCaption()->isVisible());
        // Pass records "call connected 42 s", derived from 42,700 ms, as an operator-confirmed
        // result.
        card.card()->verdictButton(TestStatus::pass)->click();
        QCOMPARE(t.store.results().value(49).value, QStringLiteral("call connected 42 s"));
        QCOMPARE(t.store.results().value(49).method, velk::TestMethod::operatorConfirmed);
    }
    {
        velk::TestEnvironment t;
        velk::CallCard card(t.env, callTest);
        card.show();
        // Coming back to the app marks the test only after "Call".
        emit t.fake.session.didBecomeActive();
        QVERIFY(!t.store.hasRun(49));
        card.numberField()->setText(QStringLiteral("0612"));
        card.callButton()->click();
        // A return after Call marks the test although no call was reported, so the value is the
        // 0-second operator sentence.
        emit t.fake.session.didBecomeActive();
        QVERIFY(t.store.hasRun(49));
        card.card()->verdictButton(TestStatus::fail)->click();
        QCOMPARE(t.store.results().value(49).value, QStringLiteral("call placed, judged by the operator"));
    }
    {
        velk::TestEnvironment t;
        velk::CallCard card(t.env, callTest);
        card.show();
        QCOMPARE(card.madeCallButton()->text(), QStringLiteral("I made the call and listened both ways"));
        QCOMPARE(card.madeCallCaption()->text(),
                 QStringLiteral("Pass / Fail unlock after the call, or with this button."));
        // The button marks the test and unlocks the card directly, with no call at all.
        card.madeCallButton()->click();
        QVERIFY(t.store.hasRun(49));
        QVERIFY(!card.madeCallButton()->isVisible());
        QCOMPARE(card.card()->state(), velk::TestCardState::unlocked);
    }
}

void TestCallAndSms::callCardSaysWhatCameOfTheHandOver_data() {
    QTest::addColumn<velk::URLHandOver>("handOver");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("marked");

    // A call that was handed over shows no line and marks nothing.
    QTest::newRow("handed over") << velk::URLHandOver::handedOver << "" << false;
    // Nothing can place calls: said in a secondary line, and marked so that N/A or FAIL can be
    // recorded.
    QTest::newRow("nothing can place it")
        << velk::URLHandOver::nothingTakesIt << "Nothing on this device can place the call." << true;
    QTest::newRow("modem not reached")
        << velk::URLHandOver::serviceUnreachable << "Could not reach the modem." << false;
}

void TestCallAndSms::callCardSaysWhatCameOfTheHandOver() {
    QFETCH(velk::URLHandOver, handOver);
    QFETCH(QString, line);
    QFETCH(bool, marked);

    velk::TestEnvironment t;
    // The fake decides how the hand-over of the tel URL ends.
    t.fake.callsAndMessages.handOver = handOver;
    velk::CallCard card(t.env, callTest);
    card.show();
    QVERIFY(card.handOverLabel()->isHidden());
    card.numberField()->setText(QStringLiteral("+123"));
    card.callButton()->click();
    QCOMPARE(t.fake.callsAndMessages.openedURLs, QStringList{"tel://+123"});
    // Nothing to place calls is the card's absent line; a modem that does not answer is no absence.
    QCOMPARE(card.absentLine()->isVisible(), marked);
    // The hand-over label shows only for a line that is not an absence.
    QCOMPARE(card.handOverLabel()->isVisible(), !line.isEmpty() && !marked);
    if (!line.isEmpty()) {
        const velk::Label* shown = marked ? card.absentLine() : card.handOverLabel();
        QCOMPARE(shown->text(), line);
        // Either line uses the secondary label colour.
        QCOMPARE(shown->textColor(), velk::color(velk::SystemColor::secondaryLabel));
    }
    QCOMPARE(t.store.hasRun(49), marked);

    // A later call that goes through clears the line, and the mark the absence gave.
    t.fake.callsAndMessages.handOver = velk::URLHandOver::handedOver;
    card.callButton()->click();
    QVERIFY(card.handOverLabel()->isHidden());
    QVERIFY(!card.absentLine()->isVisible());
    QVERIFY(!t.store.hasRun(49));
}

void TestCallAndSms::smsCardWithoutTexting_data() {
    QTest::addColumn<velk::TextSending>("sending");
    QTest::addColumn<QString>("line");
    QTest::addColumn<velk::TestCardState>("card");

    // Nothing sends texts: said in a secondary line, and marked so that N/A or FAIL can be recorded.
    QTest::newRow("cannot send") << velk::TextSending::impossible
                                 << "This phone cannot send text messages (no SIM / Messages off)."
                                 << velk::TestCardState::unlocked;
    // A modem that does not answer is no verdict on the phone: nothing is marked.
    QTest::newRow("modem not reached")
        << velk::TextSending::modemUnreachable << "Could not reach the modem." << velk::TestCardState::locked;
}

void TestCallAndSms::smsCardWithoutTexting() {
    QFETCH(velk::TextSending, sending);
    QFETCH(QString, line);
    QFETCH(velk::TestCardState, card);

    velk::TestEnvironment t;
    // The fake's sending capability decides which line the card shows.
    t.fake.callsAndMessages.sending = sending;
    velk::SMSCard smsCard(t.env, smsTest);
    smsCard.show();
    // Nothing to send texts is the card's absent line; a modem that does not answer is no absence.
    const velk::Label* shown =
        sending == velk::TextSending::impossible ? smsCard.cannotSendLine() : smsCard.modemLine();
    const velk::Label* other =
        sending == velk::TextSending::impossible ? smsCard.modemLine() : smsCard.cannotSendLine();
    // The line is waited for, because it may appear only after show returns.
    QVERIFY(velk::test::waitUntil([&] { return shown->isVisible(); }));
    QVERIFY(!other->isVisible());
    QCOMPARE(shown->text(), line);
    QCOMPARE(shown->textColor(), velk::color(velk::SystemColor::secondaryLabel));
    smsCard.numberField()->setText(QStringLiteral("+1 (23) 456"));
    // Compose stays disabled even with six digits, because no text can be sent.
    QVERIFY(!smsCard.composeButton()->isEnabled());
    QVERIFY(!smsCard.outcomeLabel()->isVisible());
    // Only impossible texting unlocks the card; an unreachable modem leaves it locked.
    QCOMPARE(smsCard.card()->state(), card);
}

void TestCallAndSms::smsCardComposes() {
    velk::TestEnvironment t;
    velk::SMSCard card(t.env, smsTest);
    card.show();
    // Waits for the capability check to find texting possible before composing.
    QVERIFY(velk::test::waitUntil([&] { return !card.cannotSendLine()->isVisible(); }));
    QCOMPARE(card.numberField()->placeholderText(), QStringLiteral("Number you may message"));
    card.numberField()->setText(QStringLiteral("12"));
    QVERIFY(!card.composeButton()->isEnabled());
    card.numberField()->setText(QStringLiteral("+1 (23) 456"));
    QVERIFY(card.composeButton()->isEnabled());

    // Each call clicks Compose afresh and returns the sheet's content as an SMSComposer, or null
    // when no sheet opened.
    const auto composer = [&] {
        card.composeButton()->click();
        return card.sheet() ? qobject_cast<velk::SMSComposer*>(card.sheet()->content()) : nullptr;
    };

    // Cancelled first: no mark.
    velk::SMSComposer* first = composer();
    QVERIFY(first);
    QVERIFY(card.showing());
    // The composer is given the dial form of the typed number.
    QCOMPARE(first->number(), QStringLiteral("+123456"));
    first->cancelButton()->click();
    QVERIFY(!card.showing());
    QCOMPARE(card.outcome(), QStringLiteral("Cancelled: not sent."));
    QVERIFY(!t.store.hasRun(50));
    QVERIFY(t.fake.callsAndMessages.sentMessages.isEmpty());

    // A modem that cannot be reached sent nothing: no mark.
    t.fake.callsAndMessages.sendResult = velk::TextSendResult::modemUnreachable;
    composer()->sendButton()->click();
    QCOMPARE(card.outcome(), QStringLiteral("Could not reach the modem."));
    QVERIFY(!t.store.hasRun(50));

    // A failed send marks the test, so the fault can be recorded.
    t.fake.callsAndMessages.sendResult = velk::TextSendResult::failed;
    composer()->sendButton()->click();
    QCOMPARE(card.outcome(), QStringLiteral("Sending failed."));
    QVERIFY(t.store.hasRun(50));

    t.fake.callsAndMessages.sendResult = velk::TextSendResult::sent;
    composer()->sendButton()->click();
    QVERIFY(!card.showing());
    QCOMPARE(card.outcome(), QStringLiteral("SMS sent ✓"));
    QCOMPARE(card.outcomeLabel()->text(), QStringLiteral("SMS sent ✓"));
    QVERIFY(card.outcomeLabel()->isVisible());
    // All three send attempts, unreachable, failed and sent, reached the fake's list.
    QCOMPARE(t.fake.callsAndMessages.sentMessages.size(), 3);
    QCOMPARE(t.fake.callsAndMessages.sentMessages.last().recipient, QStringLiteral("+123456"));
    // The last message went to the dial form of the number, with the fixed body.
    QCOMPARE(t.fake.callsAndMessages.sentMessages.last().body, QStringLiteral("VELK test message"));

    // Sent, then a second compose cancelled: the verdict carries the latest outcome.
    composer()->cancelButton()->click();
    QCOMPARE(card.outcome(), QStringLiteral("Cancelled: not sent."));
    QVERIFY(t.store.hasRun(50));
    card.card()->verdictButton(TestStatus::pass)->click();
    QCOMPARE(t.store.results().value(50).value, QStringLiteral("Cancelled: not sent."));
    // Runs the pending deletions of the closed sheets before the card goes.
    velk::test::flushDeletes();
}

void TestCallAndSms::composerClosedAnotherWayCancels() {
    velk::TestEnvironment t;
    velk::SMSCard card(t.env, smsTest);
    card.show();
    // Waits until the capability check has settled either way.
    QVERIFY(velk::test::waitUntil(
        [&] { return card.composeButton()->isEnabled() || !card.cannotSendLine()->isVisible(); }));
    card.numberField()->setText(QStringLiteral("0612345678"));
    card.composeButton()->click();
    QPointer<velk::Sheet> sheet = card.sheet();
    QVERIFY(sheet);
    // Dismissing the sheet instead of pressing Cancel counts the same: cancelled, nothing sent and
    // nothing marked.
    sheet->dismiss();
    QVERIFY(!card.showing());
    velk::test::flushDeletes();
    // The sheet is deleted later, so the QPointer is null only after flushDeletes.
    QVERIFY(!sheet);
    QCOMPARE(card.outcome(), QStringLiteral("Cancelled: not sent."));
    QVERIFY(!t.store.hasRun(50));
    QVERIFY(t.fake.callsAndMessages.sentMessages.isEmpty());
}

void TestCallAndSms::sendingShowsWhileASendWaits() {
    velk::TestEnvironment t;
    // The fake holds sends until finishSends releases them.
    t.fake.callsAndMessages.holdSends = true;
    velk::SMSCard card(t.env, smsTest);
    card.show();
    card.numberField()->setText(QStringLiteral("0612345678"));
    QVERIFY(velk::test::waitUntil([&] { return card.composeButton()->isEnabled(); }));
    card.composeButton()->click();
    QVERIFY(card.sheet());
    auto* composer = qobject_cast<velk::SMSComposer*>(card.sheet()->content());
    QVERIFY(composer);
    QVERIFY(composer->sendingLabel()->isHidden());
    composer->sendButton()->click();
    QVERIFY(!composer->sendingLabel()->isHidden());
    QCOMPARE(composer->sendingLabel()->text(), QStringLiteral("Sending…"));
    // The send button is disabled while a send waits, so a second press cannot send again.
    QVERIFY(!composer->sendButton()->isEnabled());

    // Its sheet closed meanwhile: the card says so until the outcome comes.
    card.sheet()->dismiss();
    velk::test::flushDeletes();
    QCOMPARE(card.outcomeLabel()->text(), QStringLiteral("Sending…"));
    QVERIFY(!card.outcomeLabel()->isHidden());
    // outcome() stays empty while the send is pending, and the test is not marked yet.
    QCOMPARE(card.outcome(), QString());
    QVERIFY(!t.store.hasRun(50));

    t.fake.callsAndMessages.finishSends();
    // The outcome arrives only after finishSends, so it is waited for.
    QVERIFY(velk::test::waitUntil([&] { return card.outcome() == QStringLiteral("SMS sent ✓"); }));
    QCOMPARE(card.outcomeLabel()->text(), QStringLiteral("SMS sent ✓"));
    QVERIFY(t.store.hasRun(50));
}

VELK_TEST_MAIN(TestCallAndSms)
#include "TestCallAndSms.moc"
