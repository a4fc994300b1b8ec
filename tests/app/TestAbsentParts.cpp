/*
 * Runs each listed card or screen against a fake platform that lacks one part, and checks the
 * absent-part rule on it. Each Case row pairs a change to the FakePlatform with a factory for the
 * widget, the expected line text, the button titles expected disabled and an optional operator
 * step. The data function makes one test row per case index. The test function applies the lack,
 * then builds and shows the widget. It waits for the store to mark the test run, then checks the
 * line's colour and font, the disabled controls and two verdict rounds with a Retest between them.
 */
#include "audio/HeadphoneCard.h"
#include "audio/VibrationCard.h"
#include "camera/AutofocusScreen.h"
#include "camera/ExtraLensScreen.h"
#include "camera/LensTestScreen.h"
#include "camera/TorchScreen.h"
#include "camera/VideoScreen.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "connectivity/BluetoothAudioCard.h"
#include "connectivity/CallCard.h"
#include "connectivity/SMSCard.h"
#include "display/DisplayTestView.h"
#include "power/PowerTestView.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"
#include "results/TestIds.h"
#include "sensors/SensorsTestView.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <functional>
#include <memory>

// Every card whose part the platform can report absent follows one rule: the card's own line in
// the secondary colour, the test marked, Pass locked, Fail and N/A offered, the line as the
// value, the same again after "Retest", and the controls that need the part disabled.
namespace {

namespace TestId = velk::TestId;
using velk::FakePlatform;
using velk::Lens;
using velk::SensorPresence;
using velk::TestStatus;

// Shared expected line texts; each must equal an AbsentPartLine's text exactly, since shownLine
// compares with ==.
const QString notPresent = QStringLiteral("not present on this device: mark N/A");
const QString noRearCamera = QStringLiteral("Rear main camera not present on this phone.");
const QString noTorch = QStringLiteral("This phone reports NO torch.");
const QString noTouchScreen = QStringLiteral("No touchscreen found on this device.");

using Lack = std::function<void(FakePlatform&)>;
using Make = std::function<QWidget*(const velk::Environment&)>;
// What the operator does before the card can know (the call card learns it from "Call").
using Try = std::function<void(QWidget*)>;

// One table row: name is the QTest row tag, id is the catalogue test whose run and result are
// checked, and disabled lists button titles matched by exact text.
struct Case {
    const char* name;
    qint64 id;
    Lack lack;
    Make make;
    QString line;
    QStringList disabled;
    // Empty for cards that know at once; when set, it runs after the widget is shown and before
    // the wait for the run mark.
    Try attempt;
};

// Factory for screens built from the environment alone, which hold several cards.
template <typename Screen> Make screen() {
    return [](const velk::Environment& env) { return new Screen(env); };
}
// The id must be in the catalogue, since the entry catalogueTest returns is dereferenced to build
// the card.
template <typename Card> Make card(qint64 id) {
    return [id](const velk::Environment& env) { return new Card(env, *velk::catalogueTest(id)); };
}
// Lens screens also take the lens, so the front camera and the rear-lens tests share one class
// with different lenses.
Make lensScreen(qint64 id, Lens lens) {
    return [id, lens](const velk::Environment& env) {
        return new velk::LensTestScreen(env, *velk::catalogueTest(id), lens);
    };
}

// presences is indexed by the source's enum value, so only that one motion source is made absent.
Lack motionAbsent(velk::MotionSource source) {
    return [source](FakePlatform& fake) { fake.motion.presences[int(source)] = SensorPresence::absent; };
}
// Leaves the fake as it is made; the cases using it expect no camera to be found.
void noCamera(FakePlatform&) {}
// Adds one back wide-angle device, given only name, position and type, so the camera is there
// while a torch or extra lens is not.
void cameraWithoutTorch(FakePlatform& fake) {
    fake.camera.addDevice({QStringLiteral("wide"), velk::CameraPosition::back, velk::CameraType::wideAngle});
}
void noTouch(FakePlatform&) {} // the offscreen platform lists no touchscreen

// Built once on first call as a function-local static; the data function addresses its rows by
// index, in this order.
const QList<Case>& cases() {
    static const QList<Case> table{
        {"proximity",
         TestId::proximity,
         [](FakePlatform& fake) { fake.deviceSensors.presence = SensorPresence::absent; },
         screen<velk::SensorsTestView>(),
         notPresent,
         {},
         {}},
        {"ambient light without a backlight",
         TestId::ambientLight,
         [](FakePlatform& fake) { fake.brightness.available = false; },
         screen<velk::SensorsTestView>(),
         notPresent,
         {},
         {}},
        {"accelerometer",
         TestId::accelerometer,
         motionAbsent(velk::MotionSource::accelerometer),
         screen<velk::SensorsTestView>(),
         notPresent,
         {},
         {}},
        {"gyroscope",
         TestId::gyroscope,
         motionAbsent(velk::MotionSource::gyroscope),
         screen<velk::SensorsTestView>(),
         notPresent,
         {},
         {}},
        {"magnetometer",
         TestId::magnetometer,
         motionAbsent(velk::MotionSource::magnetometer),
         screen<velk::SensorsTestView>(),
         notPresent,
         {},
         {}},
        {"barometer",
         TestId::barometer,
         [](FakePlatform& fake) { fake.motion.altitudePresence = SensorPresence::absent; },
         screen<velk::SensorsTestView>(),
         notPresent,
         {},
         {}},
        {"rotation",
         TestId::rotation,
         [](FakePlatform& fake) { fake.deviceSensors.orientationSource = SensorPresence::absent; },
         screen<velk::SensorsTestView>(),
         notPresent,
         {},
         {}},
        {"power button without a session lock",
         TestId::powerButton,
         [](FakePlatform& fake) { fake.session.lock = SensorPresence::absent; },
         screen<velk::PowerTestView>(),
         notPresent,
         {},
         {}},
        {"volume buttons without an output volume",
         TestId::volumeButtons,
         [](FakePlatform& fake) { fake.session.volumePresence = SensorPresence::absent; },
         screen<velk::PowerTestView>(),
         notPresent,
         {},
         {}},
        {"headphone without any output",
         TestId::headphone,
         [](FakePlatform& fake) { fake.audio.outputs.clear(); },
         card<velk::HeadphoneCard>(TestId::headphone),
         notPresent,
         {},
         {}},
        {"vibration without a motor",
         TestId::vibration,
         [](FakePlatform& fake) { fake.haptics.motor = false; },
         card<velk::VibrationCard>(TestId::vibration),
         notPresent,
         {"Vibrate (3 pulses)"},
         {}},
        {"Bluetooth audio without Bluetooth",
         TestId::bluetoothAudio,
         [](FakePlatform& fake) { fake.bluetooth.setReport(velk::BluetoothState::unsupported); },
         card<velk::BluetoothAudioCard>(TestId::bluetoothAudio),
         notPresent,
         {"Play tone on this output"},
         {}},
        {"SMS without texting",
         TestId::sms,
         [](FakePlatform& fake) { fake.callsAndMessages.sending = velk::TextSending::impossible; },
         card<velk::SMSCard>(TestId::sms),
         QStringLiteral("This phone cannot send text messages (no SIM / Messages off)."),
         {"Compose test SMS"},
         {}},
        {"call without anything to place it",
         TestId::call,
         [](FakePlatform& fake) { fake.callsAndMessages.handOver = velk::URLHandOver::nothingTakesIt; },
         card<velk::CallCard>(TestId::call),
         QStringLiteral("Nothing on this device can place the call."),
         {},
         [](QWidget* root) {
             // The static_cast relies on this case's make building a CallCard; a number is typed
             // before Call is clicked.
             auto* card = static_cast<velk::CallCard*>(root);
             card->numberField()->setText(QStringLiteral("+123"));
             card->callButton()->click();
         }},
        {"front camera",
         TestId::frontCamera,
         noCamera,
         lensScreen(TestId::frontCamera, Lens::front),
         QStringLiteral("Front camera not present on this phone."),
         {"Capture photo"},
         {}},
        {"rear camera",
         TestId::rearCamera,
         noCamera,
         lensScreen(TestId::rearCamera, Lens::wide),
         noRearCamera,
         {"Capture photo"},
         {}},
        {"lens quality",
         TestId::lensQuality,
         noCamera,
         lensScreen(TestId::lensQuality, Lens::wide),
         noRearCamera,
         {"Capture photo"},
         {}},
        {"extra lenses",
         TestId::extraLenses,
         cameraWithoutTorch,
         card<velk::ExtraLensScreen>(TestId::extraLenses),
         QStringLiteral("This model has no extra lens: mark N/A"),
         {},
         {}},
        {"autofocus",
         TestId::autofocus,
         noCamera,
         card<velk::AutofocusScreen>(TestId::autofocus),
         noRearCamera,
         {},
         {}},
        {"torch without a camera",
         TestId::torch,
         noCamera,
         card<velk::TorchScreen>(TestId::torch),
         noTorch,
         {"Torch ON", "Torch OFF", "Take photo with flash"},
         {}},
        {"torch on a camera without one",
         TestId::torch,
         cameraWithoutTorch,
         card<velk::TorchScreen>(TestId::torch),
         noTorch,
         {"Torch ON", "Torch OFF", "Take photo with flash"},
         {}},
        {"video without a camera",
         TestId::video,
         noCamera,
         card<velk::VideoScreen>(TestId::video),
         noRearCamera,
         {"Record 5 s video with sound"},
         {}},
        {"video without a microphone",
         TestId::video,
         [](FakePlatform& fake) {
             // Reuses the one-camera setup so that only the microphone is missing; the expected
             // line then names the microphone, not the camera.
             cameraWithoutTorch(fake);
             fake.camera.hasMicrophone = false;
         },
         card<velk::VideoScreen>(TestId::video),
         QStringLiteral("Microphone not present on this device: mark N/A"),
         {"Record 5 s video with sound"},
         {}},
        {"brightness without a backlight",
         TestId::brightnessRange,
         [](FakePlatform& fake) { fake.brightness.available = false; },
         screen<velk::DisplayTestView>(),
         QStringLiteral("This device's brightness cannot be set here: mark N/A"),
         {"Open brightness test"},
         {}},
        {"touch grid",
         TestId::touchDigitizer,
         noTouch,
         screen<velk::DisplayTestView>(),
         noTouchScreen,
         {"Open touch grid (12 x 8 = 96 cells)"},
         {}},
        {"multi-touch",
         TestId::multiTouch,
         noTouch,
         screen<velk::DisplayTestView>(),
         noTouchScreen,
         {"Open multi-touch test"},
         {}},
        {"touch edges",
         TestId::touchEdges,
         noTouch,
         screen<velk::DisplayTestView>(),
         noTouchScreen,
         {"Open edge & corner test (32 cells)"},
         {}},
    };
    return table;
}

// The root itself is checked first, then its descendants, because a card factory returns the
// TestCard as the root while a screen holds many; the first card with a matching test id wins.
velk::TestCard* cardOf(QWidget* root, qint64 id) {
    QList<velk::TestCard*> cards = root->findChildren<velk::TestCard*>();
    if (auto* self = qobject_cast<velk::TestCard*>(root))
        cards.prepend(self);
    for (velk::TestCard* card : cards)
        if (card->test().id == id)
            return card;
    return nullptr;
}

// The absent line with that text that the operator sees; null when there is none.
velk::AbsentPartLine* shownLine(QWidget* root, const QString& text) {
    // Only a visible line with exactly this text counts, so a line that the card keeps hidden in
    // another state is ignored.
    for (velk::AbsentPartLine* line : root->findChildren<velk::AbsentPartLine*>())
        if (line->isVisible() && line->text() == text)
            return line;
    return nullptr;
}

// First button in the tree with exactly this title, shown or not; callers check visibility and
// enablement themselves.
QAbstractButton* buttonTitled(QWidget* root, const QString& title) {
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->text() == title)
            return button;
    return nullptr;
}

} // namespace

class TestAbsentParts : public QObject {
    Q_OBJECT

private slots:
    // The app style is applied once so that the fonts and colours compared below match what the
    // app uses at run time.
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void absentPartOffersOnlyNAOrFail_data() {
        // Each row carries its table index; the case name becomes the row tag, so distinct names
        // keep failures apart.
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }
    void absentPartOffersOnlyNAOrFail() {
        QFETCH(int, index);
        const Case& c = cases().at(index);
        velk::TestEnvironment t;
        c.lack(t.fake);
        // The widget is destroyed before the TestEnvironment it was built from, since locals are
        // destroyed in reverse order.
        std::unique_ptr<QWidget> root(c.make(t.env));
        root->resize(390, 844);
        // Showing is needed because shownLine and the button checks test isVisible, which stays
        // false for widgets never shown.
        root->show();
        if (c.attempt)
            c.attempt(root.get());
        // waitUntil returns false if the store never reports the run, and that fails the row.
        QVERIFY(velk::test::waitUntil([&] { return t.store.hasRun(c.id); }));

        velk::AbsentPartLine* line = shownLine(root.get(), c.line);
        QVERIFY2(line, qPrintable(c.line));
        // Both sides come from the theme, so a change to secondaryLabel or to the footnote style
        // changes them alike.
        QCOMPARE(line->textColor(), velk::color(velk::SystemColor::secondaryLabel));
        QCOMPARE(line->font(), velk::textFont(velk::TextStyle::footnote));
        // Each listed control must exist, be shown and be disabled; its title is printed on
        // failure.
        for (const QString& title : c.disabled) {
            QAbstractButton* button = buttonTitled(root.get(), title);
            QVERIFY2(button && button->isVisible() && !button->isEnabled(), qPrintable(title));
        }

        velk::TestCard* card = cardOf(root.get(), c.id);
        QVERIFY(card);
        // Round 0 gives Fail and then Retest; round 1 gives N/A on the same card, so both offered
        // verdicts are recorded and checked.
        for (int round = 0; round < 2; ++round) {
            // Pass stays locked; Fail and N/A are offered.
            velk::Button* pass = card->verdictButton(TestStatus::pass);
            QVERIFY(pass->isVisible());
            QVERIFY(!pass->isEnabled());
            pass->click();
            // The click on the locked Pass must record nothing: the test is marked run, yet no
            // result is stored.
            QVERIFY(!t.store.result(c.id));
            for (TestStatus status : {TestStatus::fail, TestStatus::na}) {
                velk::Button* button = card->verdictButton(status);
                QVERIFY(button && button->isVisible() && button->isEnabled());
            }

            // The verdict's value is the line; the operator gave it.
            const TestStatus verdict = round == 0 ? TestStatus::fail : TestStatus::na;
            card->verdictButton(verdict)->click();
            // An empty optional here would mean the verdict click recorded nothing.
            const std::optional<velk::TestResult> result = t.store.result(c.id);
            QVERIFY(result);
            QCOMPARE(result->status, verdict);
            QCOMPARE(result->value, c.line);
            QCOMPARE(result->method, velk::TestMethod::operatorConfirmed);
            if (round == 0) {
                // After "Retest" the card is marked again at once.
                card->retestButton()->click();
                // No wait here: the run mark and the visible line must hold right after the click,
                // and round 1 then reuses the same card pointer.
                QVERIFY(t.store.hasRun(c.id));
                QVERIFY(shownLine(root.get(), c.line));
            }
        }
    }
};

VELK_TEST_MAIN(TestAbsentParts)
#include "TestAbsentParts.moc"
