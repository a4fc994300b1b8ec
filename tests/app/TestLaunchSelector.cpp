/*
 * Checks the two functions that turn a launch into a screen. launchScreen takes the selector from
 * an environment value, or else from the command-line arguments. destination maps that selector to
 * a screen id and a guided step. Each data function feeds the test of the same name through QTest
 * columns, and its rows pin down precedence, exact flag matching, step parsing and the AutoTests
 * fallback.
 */
#include "app/LaunchSelector.h"
#include "support/TestMain.h"

using velk::LaunchDestination;
using velk::ScreenId;

// These three types are used as QTest columns, so they need metatype declarations before QTest can
// store them as row data.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(LaunchDestination)
Q_DECLARE_METATYPE(ScreenId)

class TestLaunchSelector : public QObject {
    Q_OBJECT

private slots:
    void selectorComesFromTheEnvironmentThenTheArguments_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<QString>>("selector");
        const QString app = QStringLiteral("velk-diagnostics");
        // The first argument is the program name. With an empty environment and no flag there is
        // no selector at all, which is not the same as the empty selector in "empty argument".
        QTest::newRow("neither") << "" << QStringList{app} << std::optional<QString>();
        QTest::newRow("environment") << "camera" << QStringList{app} << std::optional<QString>("camera");
        // An empty environment value counts as absent, so the flag's value is used.
        QTest::newRow("empty environment, argument")
            << "" << QStringList{app, "-velkScreen", "power"} << std::optional<QString>("power");
        // A non-empty environment value is taken even when the flag is also given.
        QTest::newRow("environment wins")
            << "display" << QStringList{app, "-velkScreen", "camera"} << std::optional<QString>("display");
        // Only the first -velkScreen counts; later ones are ignored.
        QTest::newRow("first occurrence")
            << "" << QStringList{app, "-velkScreen", "audio", "-velkScreen", "camera"}
            << std::optional<QString>("audio");
        // A flag with nothing after it gives no selector rather than an empty one.
        QTest::newRow("flag last") << "" << QStringList{app, "-velkScreen"} << std::optional<QString>();
        QTest::newRow("empty argument")
            << "" << QStringList{app, "-velkScreen", ""} << std::optional<QString>("");
        // The word after the flag is taken as it is, even when it starts with a dash.
        QTest::newRow("argument looking like a flag")
            << "" << QStringList{app, "-velkScreen", "-x"} << std::optional<QString>("-x");
        // The flag must match letter for letter, so a lower-case spelling is not recognised.
        QTest::newRow("flag is exact")
            << "" << QStringList{app, "-velkscreen", "audio"} << std::optional<QString>();
    }
    void selectorComesFromTheEnvironmentThenTheArguments() {
        QFETCH(QString, environment);
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<QString>, selector);
        // Comparing std::optional checks both presence and value, so nullopt and an empty string
        // fail against each other.
        QCOMPARE(velk::launchScreen(environment, arguments), selector);
    }

    void destinationOfASelector_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<ScreenId>("screen");
        QTest::addColumn<int>("step");
        // With no digits after "guided", the step is 0.
        QTest::newRow("guided") << "guided" << ScreenId::Guided << 0;
        QTest::newRow("guided0") << "guided0" << ScreenId::Guided << 0;
        QTest::newRow("guided5") << "guided5" << ScreenId::Guided << 5;
        // A leading plus sign is accepted before the number.
        QTest::newRow("guided+5") << "guided+5" << ScreenId::Guided << 5;
        QTest::newRow("guided13") << "guided13" << ScreenId::Guided << 13;
        // When the text after "guided" is not a whole number, the step falls back to 0 rather than
        // being read up to the first bad character. So "guided 5" and "guided5x" both give 0.
        QTest::newRow("guided blank 5") << "guided 5" << ScreenId::Guided << 0;
        QTest::newRow("guided5x") << "guided5x" << ScreenId::Guided << 0;
        QTest::newRow("guidedabc") << "guidedabc" << ScreenId::Guided << 0;
        QTest::newRow("guided sign only") << "guided+" << ScreenId::Guided << 0;
        // Out-of-range numbers go to the nearest step: -3 gives 0 and 99 gives 13, so 13 is the
        // highest step these rows accept.
        QTest::newRow("guided negative: nearest") << "guided-3" << ScreenId::Guided << 0;
        QTest::newRow("guided too far: nearest") << "guided99" << ScreenId::Guided << 13;
        // A number too large for 64 bits is not clamped to 13. It is treated as unreadable and
        // gives 0.
        QTest::newRow("guided past 64 bits") << "guided99999999999999999999" << ScreenId::Guided << 0;
        // Names are matched case-sensitively. A capitalised name falls through to AutoTests, the
        // result for any selector that is not recognised.
        QTest::newRow("Guided capital") << "Guided" << ScreenId::AutoTests << 0;
        QTest::newRow("GUIDED") << "GUIDED" << ScreenId::AutoTests << 0;
        QTest::newRow("display") << "display" << ScreenId::Display << 0;
        QTest::newRow("Display capital") << "Display" << ScreenId::AutoTests << 0;
        QTest::newRow("camera") << "camera" << ScreenId::Camera << 0;
        QTest::newRow("audio") << "audio" << ScreenId::Audio << 0;
        QTest::newRow("sensors") << "sensors" << ScreenId::Sensors << 0;
        QTest::newRow("biometrics") << "biometrics" << ScreenId::Biometrics << 0;
        QTest::newRow("connectivity") << "connectivity" << ScreenId::Connectivity << 0;
        QTest::newRow("power") << "power" << ScreenId::Power << 0;
        QTest::newRow("condition") << "condition" << ScreenId::Condition << 0;
        QTest::newRow("panic") << "panic" << ScreenId::Panic << 0;
        QTest::newRow("report") << "report" << ScreenId::Report << 0;
        // The selector is not trimmed, so a trailing blank makes it unknown.
        QTest::newRow("report with a blank") << "report " << ScreenId::AutoTests << 0;
        QTest::newRow("auto") << "auto" << ScreenId::AutoTests << 0;
        QTest::newRow("operator") << "operator" << ScreenId::Operator << 0;
        QTest::newRow("cosmetic") << "cosmetic" << ScreenId::CosmeticSecurity << 0;
        // These names and the empty selector select no screen and get the AutoTests fallback.
        QTest::newRow("storage") << "storage" << ScreenId::AutoTests << 0;
        QTest::newRow("imei") << "imei" << ScreenId::AutoTests << 0;
        QTest::newRow("home") << "home" << ScreenId::AutoTests << 0;
        QTest::newRow("empty") << "" << ScreenId::AutoTests << 0;
    }
    void destinationOfASelector() {
        QFETCH(QString, selector);
        QFETCH(ScreenId, screen);
        QFETCH(int, step);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(velk::destination(selector), (LaunchDestination{screen, step}));
    }
};

VELK_TEST_MAIN(TestLaunchSelector)
#include "TestLaunchSelector.moc"
