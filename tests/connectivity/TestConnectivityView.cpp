/*
 * Checks the connectivity screen and its Bluetooth audio card, each test building a fresh
 * TestEnvironment whose result store and fake audio, Bluetooth, clock and route-picker objects the
 * code under test reads and writes. Screen tests compare an outline of the sections made by
 * describe, and find result rows through rowOf. Card tests set the fake outputs just before the
 * step they exercise: the first show fixes the displayed route, and each play reads it again. Only
 * a play while a Bluetooth port type is routed records test 72 and unlocks the verdicts. Hardware
 * absence is reported only when the fake clock advances, so those tests turn auto-advance off.
 */
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "connectivity/BluetoothAudioCard.h"
#include "connectivity/ConnectivityTestView.h"
#include "connectivity/RoutePicker.h"
#include "platform/Bluetooth.h"
#include "platform/OutsideText.h"
#include "platform/linux/audio/PulseOutputs.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "results/StatusChip.h"
#include "support/ListOutline.h"
#include "support/NamedPage.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/LinkRow.h"
#include "ui/ListSection.h"
#include "ui/NavigationStack.h"

#include <QMenu>
#include <QObject>

using velk::AudioOutput;

// Registers BluetoothState as a meta type so it can be a QTest data column and be read back with
// QFETCH in the hardware-absence test.
Q_DECLARE_METATYPE(velk::BluetoothState)
using velk::ScreenId;
using velk::TestMethod;
using velk::TestStatus;

namespace {

// The test card a row is or holds.
velk::TestCard* cardIn(QWidget* row) {
    // A card placed directly as a row is returned as it is; otherwise the first TestCard among the
    // row's descendants is returned, or null if there is none.
    if (auto* card = qobject_cast<velk::TestCard*>(row))
        return card;
    return row->findChild<velk::TestCard*>();
}

// A screen's sections as the operator reads them: per section its header, then one entry per row
// ("row 42" for a result row, "card 49" for a test card, the text of a link).
QList<QStringList> describe(velk::Page& page) {
    return velk::test::listOutline(page, [](QWidget* row) -> std::optional<QString> {
        if (auto* line = qobject_cast<velk::ResultLine*>(row))
            return QStringLiteral("row %1").arg(line->test().id);
        if (velk::TestCard* card = cardIn(row))
            return QStringLiteral("card %1").arg(card->test().id);
        // A link is named by the text of its content label, e.g. "link Run the automatic tests
        // again".
        if (auto* link = qobject_cast<velk::LinkRow*>(row))
            return QStringLiteral("link ") + qobject_cast<velk::Label*>(link->content())->text();
        // Any other kind of row shows as "other", so an unexpected widget makes the outline
        // comparison fail visibly instead of being skipped.
        return QStringLiteral("other");
    });
}

// Finds the result row for a catalogue id by scanning every ResultLine descendant; returns null
// when no row carries that id.
velk::ResultLine* rowOf(velk::Page& page, qint64 id) {
    for (velk::ResultLine* line : page.findChildren<velk::ResultLine*>()) {
        if (line->test().id == id)
            return line;
    }
    return nullptr;
}

// Test 72 as the card is handed it; the card tests check that it equals the catalogue's own entry
// for 72.
const velk::QTest bluetoothTest{72, QStringLiteral("Bluetooth audio pairing"),
                                QStringLiteral("Connectivity")};

// The two texts the card's Bluetooth line switches between: orange until a play happens while a
// Bluetooth type is routed, and green after such a play.
const QString orangeLine =
    QStringLiteral("Not on Bluetooth yet: pick a Bluetooth device above, then play again.");
const QString greenLine = QStringLiteral("Audio is routed over Bluetooth ✓");

// One-output routes: the headset's type is one of the Bluetooth port types and the speaker's is
// not.
const QList<AudioOutput> headset{{QStringLiteral("AirPods Pro"), QStringLiteral("Bluetooth A2DP")}};
const QList<AudioOutput> speaker{{QStringLiteral("Speaker"), QStringLiteral("Speaker")}};

} // namespace

// Lets QList<AudioOutput> serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<velk::AudioOutput>)

class TestConnectivityView : public QObject {
    Q_OBJECT

private slots:
    // The automatic section's rows keep a fixed order and end with the single link; each of the
    // three manual sections holds exactly one card.
    void sectionsInOrderWithTheAutomaticRowsInTheirOwnOrder() {
        velk::TestEnvironment t;
        velk::ConnectivityTestView view(t.env);
        QCOMPARE(view.title(), QStringLiteral("Connectivity"));
        QStringList automatic{
            QStringLiteral("Read by the automatic test (run it in step 2; join Wi-Fi, insert a SIM first)")};
        // The ids interleave, with 62 after 42 and 63 after 43, so the expected order is written
        // out rather than sorted.
        for (int id : {42, 62, 43, 63, 44, 45, 46, 60, 61, 47, 59, 48})
            automatic << QStringLiteral("row %1").arg(id);
        automatic << QStringLiteral("link Run the automatic tests again");
        QCOMPARE(describe(view), (QList<QStringList>{
                                     automatic,
                                     {QStringLiteral("Call test"), QStringLiteral("card 49")},
                                     {QStringLiteral("SMS test"), QStringLiteral("card 50")},
                                     {QStringLiteral("Bluetooth audio"), QStringLiteral("card 72")},
                                 }));
        // No section has a footer; the explanation for the automatic rows sits in that section's
        // header.
        for (velk::ListSection* section : view.findChild<velk::InsetGroupedList*>()->sections())
            QVERIFY(section->footer().isEmpty());
        // The cards are the catalogue's tests; the rows are not links.
        for (velk::TestCard* card : view.findChildren<velk::TestCard*>())
            QCOMPARE(card->test(), *velk::catalogueTest(card->test().id));
        // Exactly one link on the screen, the re-run link, which confirms that none of the result
        // rows is a link.
        QCOMPARE(view.findChildren<velk::LinkRow*>().size(), 1);
    }

    // Rows follow the store live: records and clears show up without rebuilding the view, and each
    // row tracks only its own id.
    void automaticRowsFollowTheStore() {
        velk::TestEnvironment t;
        velk::ConnectivityTestView view(t.env);
        // A row with no result shows an em dash on its chip.
        QCOMPARE(rowOf(view, 59)->chip()->text(), QStringLiteral("\u2014"));

        t.store.record(59, TestStatus::pass, QStringLiteral("5G"), QStringLiteral("NR"),
                       TestMethod::automated);
        t.store.record(46, TestStatus::fail, QStringLiteral("no SIM"), {}, TestMethod::automated);
        QCOMPARE(rowOf(view, 59)->chip()->text(), QStringLiteral("PASS"));
        // The caption joins value and detail with a middle dot, so "5G" and "NR" give "5G · NR".
        QCOMPARE(rowOf(view, 59)->captionLabel()->text(), QStringLiteral("5G · NR"));
        QCOMPARE(rowOf(view, 46)->chip()->text(), QStringLiteral("FAIL"));

        // Clearing one id resets only that row; row 46 keeps its FAIL.
        t.store.clear(59);
        QCOMPARE(rowOf(view, 59)->chip()->text(), QStringLiteral("\u2014"));
        QCOMPARE(rowOf(view, 46)->chip()->text(), QStringLiteral("FAIL"));
    }

    void linkPushesTheAutomaticTests() {
        velk::TestEnvironment t;
        // namedPage gives each pushed screen the object name "screen-<ScreenId>", which is checked
        // below.
        t.env.makeScreen = velk::test::namedPage;
        auto* view = new velk::ConnectivityTestView(t.env);
        velk::NavigationStack stack(view);
        view->findChild<velk::LinkRow*>()->click();
        // The click pushes one screen above the view, which gives a depth of 2.
        QCOMPARE(stack.depth(), 2);
        QCOMPARE(stack.top()->objectName(), QStringLiteral("screen-%1").arg(int(ScreenId::AutoTests)));
    }

    // The check is by exact type string: only "Bluetooth A2DP", "Bluetooth HFP" and "Bluetooth LE"
    // count. A match anywhere in the list is enough, and an empty list is not Bluetooth.
    void bluetoothMeansOneOfTheThreeBluetoothPortTypes_data() {
        QTest::addColumn<QList<AudioOutput>>("outputs");
        QTest::addColumn<bool>("bluetooth");
        // Every output here has the same name and only the type varies, so the result can rest
        // only on the type.
        const auto out = [](const char* type) {
            return AudioOutput{QStringLiteral("Device"), QString::fromLatin1(type)};
        };
        QTest::newRow("no outputs") << QList<AudioOutput>{} << false;
        QTest::newRow("speaker") << QList<AudioOutput>{out("Speaker")} << false;
        QTest::newRow("wired headphones") << QList<AudioOutput>{out("Headphones")} << false;
        QTest::newRow("A2DP") << QList<AudioOutput>{out("Bluetooth A2DP")} << true;
        QTest::newRow("hands-free") << QList<AudioOutput>{out("Bluetooth HFP")} << true;
        QTest::newRow("LE audio") << QList<AudioOutput>{out("Bluetooth LE")} << true;
        QTest::newRow("speaker then A2DP")
            << QList<AudioOutput>{out("Speaker"), out("Bluetooth A2DP")} << true;
        // A bare "Bluetooth" and a lower-case "bluetooth a2dp" both fail to match, so the check is
        // neither a prefix match nor case-insensitive.
        QTest::newRow("near names") << QList<AudioOutput>{out("Bluetooth"), out("bluetooth a2dp")} << false;
    }
    void bluetoothMeansOneOfTheThreeBluetoothPortTypes() {
        QFETCH(QList<AudioOutput>, outputs);
        QFETCH(bool, bluetooth);
        QCOMPARE(velk::routesOverBluetooth(outputs), bluetooth);
    }

    void bluetoothSinksOfTheLinuxSessionCount() {
        // The types the Linux session gives PulseAudio's sinks are the ones the card looks for.
        const auto typed = [](const char* bus, const char* protocol) {
            // Builds a one-output list whose type is what outputType gives for a sink description
            // with only the given bus and protocol set.
            return QList<AudioOutput>{
                {QStringLiteral("Headset"),
                 velk::outputType(
                     {std::nullopt, {}, QString::fromLatin1(bus), QString::fromLatin1(protocol)})}};
        };
        // The three Bluetooth protocols map to Bluetooth types; a USB bus or an empty bus does
        // not.
        QVERIFY(velk::routesOverBluetooth(typed("bluetooth", "a2dp_sink")));
        QVERIFY(velk::routesOverBluetooth(typed("bluetooth", "headset_head_unit")));
        QVERIFY(velk::routesOverBluetooth(typed("bluetooth", "handsfree_head_unit")));
        QVERIFY(!velk::routesOverBluetooth(typed("usb", "")));
        QVERIFY(!velk::routesOverBluetooth(typed("", "")));
    }

    // The card reads the route on its first show, not when it is constructed, and keeps that route
    // across later shows.
    void bluetoothCardReadsTheRouteWhenFirstShown() {
        velk::TestEnvironment t;
        velk::BluetoothAudioCard card(t.env, bluetoothTest);
        QCOMPARE(card.test(), *velk::catalogueTest(72));
        t.fake.audio.outputs = headset; // the route of the moment the card shows, not when it was made
        card.show();
        // The route reads as "name (type)" after the prefix "Output now: ".
        QCOMPARE(card.routeLabel()->text(), QStringLiteral("Output now: AirPods Pro (Bluetooth A2DP)"));
        // Showing plays nothing and marks nothing, even on Bluetooth.
        QCOMPARE(card.bluetoothLine()->text(), orangeLine);
        QCOMPARE(card.bluetoothLine()->textColor(), velk::color(velk::SystemColor::orange));
        QVERIFY(t.fake.audio.tones().empty());
        QVERIFY(!t.store.hasRun(72));
        QCOMPARE(card.state(), velk::TestCardState::locked);

        // Shown again, it keeps the route of its first showing.
        t.fake.audio.outputs = speaker;
        card.hide();
        card.show();
        // Hiding and showing again does not read the route again, so the speaker set before the
        // second show is ignored.
        QCOMPARE(card.route(), QStringLiteral("AirPods Pro (Bluetooth A2DP)"));
    }

    // Several outputs are joined with ", ", each as "name (type)"; with no outputs the line is the
    // bare prefix.
    void playWithoutBluetoothPlaysTheToneAndMarksNothing_data() {
        QTest::addColumn<QList<AudioOutput>>("outputs");
        QTest::addColumn<QString>("routeLine");
        QTest::newRow("speaker") << speaker << QStringLiteral("Output now: Speaker (Speaker)");
        QTest::newRow("no outputs") << QList<AudioOutput>{} << QStringLiteral("Output now: ");
        QTest::newRow("speaker and headphones")
            << QList<AudioOutput>{speaker.front(),
                                  {QStringLiteral("USB Headset"), QStringLiteral("Headphones")}}
            << QStringLiteral("Output now: Speaker (Speaker), USB Headset (Headphones)");
    }
    void playWithoutBluetoothPlaysTheToneAndMarksNothing() {
        QFETCH(QList<AudioOutput>, outputs);
        QFETCH(QString, routeLine);
        velk::TestEnvironment t;
        velk::BluetoothAudioCard card(t.env, bluetoothTest);
        card.show();
        // The outputs are set after show, so the route line can match only if play reads them
        // again.
        t.fake.audio.outputs = outputs;
        card.playButton()->click();
        QCOMPARE(card.routeLabel()->text(), routeLine);
        QCOMPARE(card.bluetoothLine()->text(), orangeLine);
        QVERIFY(!t.store.hasRun(72));
        QCOMPARE(card.state(), velk::TestCardState::locked);
        // Even without Bluetooth the tone plays once, in the playback category with the session
        // active; only the mark and the unlock are withheld.
        QCOMPARE(t.fake.audio.category, velk::AudioCategory::playback);
        QVERIFY(t.fake.audio.active);
        QCOMPARE(t.fake.audio.tones().size(), std::size_t(1));
    }

    // A play over Bluetooth records test 72 and unlocks the verdicts; a later play on another
    // output turns the line orange again but does not undo either.
    void playOnBluetoothUnlocksAndTheVerdictCarriesTheRoute() {
        velk::TestEnvironment t;
        velk::BluetoothAudioCard card(t.env, bluetoothTest);
        card.show();
        // Set after show, so the Bluetooth route comes from the play's own read.
        t.fake.audio.outputs = headset;
        card.playButton()->click();

        QCOMPARE(card.bluetoothLine()->text(), greenLine);
        QCOMPARE(card.bluetoothLine()->textColor(), velk::color(velk::SystemColor::green));
        QVERIFY(t.store.hasRun(72));
        QCOMPARE(card.state(), velk::TestCardState::unlocked);
        // 2.5 s of the tone on both channels, in the playback category.
        QCOMPARE(t.fake.audio.category, velk::AudioCategory::playback);
        QCOMPARE(t.fake.audio.tones().size(), std::size_t(1));
        const velk::StereoBuffer& tone = t.fake.audio.tones().front()->tone;
        // 110,250 frames over the 2.5 s stated above is 44,100 frames per second.
        QCOMPARE(tone.frames(), qsizetype(110'250));
        // Identical left and right samples mean the same tone is on both channels.
        QCOMPARE(tone.left, tone.right);

        // Back on the speaker: orange again, the route of this play is the value, the mark stays.
        t.fake.audio.outputs = speaker;
        card.playButton()->click();
        QCOMPARE(card.bluetoothLine()->text(), orangeLine);
        QCOMPARE(card.state(), velk::TestCardState::unlocked);
        QVERIFY(t.fake.audio.tones().front()->stopped); // the second play cut the first off
        card.verdictButton(TestStatus::pass)->click();
        // The stored value is the route of the latest play, here the speaker, not the Bluetooth
        // route that unlocked the card; the method is operator-confirmed because the operator
        // pressed the verdict.
        QCOMPARE(t.store.result(72)->value, QStringLiteral("Speaker (Speaker)"));
        QCOMPARE(t.store.result(72)->method, TestMethod::operatorConfirmed);
        QVERIFY(card.verdictButton(TestStatus::na));
    }

    // Only unsupported counts as absent; a radio that is switched off still counts as present
    // hardware.
    void withoutBluetoothHardwareTheCardSaysSoAndMarks_data() {
        QTest::addColumn<velk::BluetoothState>("state");
        QTest::addColumn<bool>("absent");
        QTest::newRow("no Bluetooth hardware") << velk::BluetoothState::unsupported << true;
        QTest::newRow("Bluetooth switched off") << velk::BluetoothState::poweredOff << false;
        QTest::newRow("Bluetooth on") << velk::BluetoothState::poweredOn << false;
    }
    void withoutBluetoothHardwareTheCardSaysSoAndMarks() {
        QFETCH(velk::BluetoothState, state);
        QFETCH(bool, absent);
        velk::TestEnvironment t;
        // With auto-advance off, the radio's state report waits until advance(0) below, so the
        // card can be checked before any answer arrives.
        t.fake.clock.setAutoAdvance(false);
        t.fake.bluetooth.setReport(state);
        velk::BluetoothAudioCard card(t.env, bluetoothTest);
        card.show();
        // Nothing is said before the radio has answered.
        QVERIFY(!card.absentLine()->isVisible());
        QVERIFY(!t.store.hasRun(72));
        // The card asks the radio for its state without the system power alert.
        QVERIFY(t.fake.bluetooth.lastOptions && !t.fake.bluetooth.lastOptions->showPowerAlert);

        // Advancing the fake clock by zero lets the waiting report arrive without any time
        // passing.
        t.fake.clock.advance(0);
        QCOMPARE(card.absentLine()->isVisible(), absent);
        // The absent line's text is set even in the rows where the line stays hidden.
        QCOMPARE(card.absentLine()->text(), QStringLiteral("not present on this device: mark N/A"));
        QCOMPARE(card.absentLine()->textColor(), velk::color(velk::SystemColor::secondaryLabel));
        // No call to pick a Bluetooth device that is not there, nor a tone to play for it.
        QCOMPARE(card.bluetoothLine()->isVisible(), !absent);
        QCOMPARE(card.playButton()->isEnabled(), !absent);
        // On absent hardware, showing alone records the test and unlocks the card, and no tone is
        // played.
        QCOMPARE(t.store.hasRun(72), absent);
        QCOMPARE(card.state(), absent ? velk::TestCardState::unlocked : velk::TestCardState::locked);
        QVERIFY(t.fake.audio.tones().empty());

        // Hidden, the card lets the radio go.
        card.hide();
        // No Bluetooth central stays alive once the card is hidden.
        QCOMPARE(t.fake.bluetooth.centralsAlive(), 0);
    }

    // On absent hardware a failed card can be retested, and N/A then records the absent line's
    // text as the value.
    void withoutBluetoothTheOperatorRecordsNAOrFailsAndRetests() {
        velk::TestEnvironment t;
        t.fake.clock.setAutoAdvance(false);
        t.fake.bluetooth.setReport(velk::BluetoothState::unsupported);
        velk::BluetoothAudioCard card(t.env, bluetoothTest);
        card.show();
        t.fake.clock.advance(0);
        card.verdictButton(TestStatus::fail)->click();
        QCOMPARE(card.state(), velk::TestCardState::failed);
        // After "Retest" the card is open again at once.
        card.retestButton()->click();
        // The test still reads as run after Retest, and the card is unlocked without another
        // advance of the clock.
        QVERIFY(t.store.hasRun(72));
        QCOMPARE(card.state(), velk::TestCardState::unlocked);
        card.verdictButton(TestStatus::na)->click();
        QCOMPARE(t.store.result(72)->status, TestStatus::na);
        QCOMPARE(t.store.result(72)->value, QStringLiteral("not present on this device: mark N/A"));
    }

    // A sound server's device name is outside text: a crafted one neither floods the card and the
    // record nor turns the type after it around.
    void deviceNamesAreBoundedAndIsolated() {
        // A right-to-left override followed by 10,021 'x' characters makes a name of 10,022
        // characters.
        const QString rightToLeftOverride(QChar(0x202E));
        const QString name = rightToLeftOverride + QString(10'021, u'x');
        velk::TestEnvironment t;
        t.fake.audio.outputs = {{name, QStringLiteral("Bluetooth A2DP")}};
        // The picker offers the same name under the id sink-1, so the menu text is checked as
        // well.
        t.fake.routePicker.offered = {{QStringLiteral("sink-1"), name}};
        velk::BluetoothAudioCard card(t.env, bluetoothTest);
        card.show();

        const QString shown = velk::shownText(name);
        // shownText caps the length at maxShownTextLength plus two characters and ends with
        // character 0x2069, so the override cannot turn around the " (Bluetooth A2DP)" that
        // follows it.
        QVERIFY(shown.size() <= velk::maxShownTextLength + 2);
        QVERIFY(shown.endsWith(QChar(0x2069)));
        const QString route = shown + QStringLiteral(" (Bluetooth A2DP)");
        // The card's route, its label and the recorded value all use the shortened form, never the
        // raw name.
        QCOMPARE(card.route(), route);
        QCOMPARE(card.routeLabel()->text(), QStringLiteral("Output now: ") + route);
        card.playButton()->click();
        card.verdictButton(TestStatus::fail)->click();
        QCOMPARE(t.store.result(72)->value, route);

        card.routePicker()->click();
        // The picker's first entry shows the same shortened name.
        QCOMPARE(card.routePicker()->menu()->actions().value(0)->text(), shown);
        card.routePicker()->menu()->close();
    }

    // With nothing offered, the menu holds a single disabled placeholder action, so a tap never
    // opens an empty menu.
    void emptyPickerSaysSo() {
        velk::TestEnvironment t;
        t.fake.routePicker.offered = {};
        velk::BluetoothAudioCard card(t.env, bluetoothTest);
        card.show();
        card.routePicker()->click();
        const QList<QAction*> actions = card.routePicker()->menu()->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.front()->text(), QStringLiteral("No other output found."));
        QVERIFY(!actions.front()->isEnabled());
        card.routePicker()->menu()->close();
    }

    // The list of outputs keeps inside the window, however long a device's name.
    void routePickerMenuStaysInsideTheWindow() {
        velk::TestEnvironment t;
        t.fake.routePicker.offered = {
            {QStringLiteral("sink-1"), QStringLiteral("Speaker")},
            {QStringLiteral("bluez-7"),
             QStringLiteral("Conference room speakerphone of the second floor, left of the window (A2DP)")}};
        velk::BluetoothAudioCard card(t.env, bluetoothTest);
        // The card is 390 pixels wide starting at x 120, and the long second name would push a
        // menu with no width limit past its right edge.
        card.setGeometry(120, 40, 390, 600);
        card.show();
        // Waits until the window is exposed, so the menu's geometry reflects real placement.
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        card.routePicker()->click();
        QMenu* menu = card.routePicker()->menu();
        QVERIFY(menu->isVisible());
        // On failure the message gives the menu's right edge and the card's.
        QVERIFY2(card.frameGeometry().contains(menu->frameGeometry()),
                 qPrintable(QString::number(menu->frameGeometry().right()) + " past " +
                            QString::number(card.frameGeometry().right())));
        menu->close();
    }

    // Choosing an entry only sets the app's output on the picker; the card's route label and
    // Bluetooth line stay as they were until the next play.
    void routePickerChoosesForTheAppAndTellsTheCardNothing() {
        velk::TestEnvironment t;
        t.fake.routePicker.offered = {{QStringLiteral("sink-1"), QStringLiteral("Speaker")},
                                      {QStringLiteral("bluez-7"), QStringLiteral("AirPods & Case")}};
        velk::BluetoothAudioCard card(t.env, bluetoothTest);
        card.show();
        const QString before = card.routeLabel()->text();

        card.routePicker()->click();
        QMenu* menu = card.routePicker()->menu();
        // One entry per offered output, in the order they were offered.
        QCOMPARE(menu->actions().size(), 2);
        // Qt treats a single & in action text as a mnemonic marker, so the name's ampersand
        // appears doubled.
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("AirPods && Case"));
        QVERIFY(!menu->actions().at(1)->isChecked());
        menu->actions().at(1)->trigger();
        menu->close();
        // The choice is passed by id, not by display name.
        QCOMPARE(t.fake.routePicker.chosenId, QStringLiteral("bluez-7"));
        QCOMPARE(card.routeLabel()->text(), before);
        QCOMPARE(card.bluetoothLine()->text(), orangeLine);

        // The next tap shows the choice.
        card.routePicker()->click();
        // Reopening the menu shows the chosen entry as checked.
        QVERIFY(card.routePicker()->menu()->actions().at(1)->isChecked());
        card.routePicker()->menu()->close();
    }
};

VELK_TEST_MAIN(TestConnectivityView)
#include "TestConnectivityView.moc"
