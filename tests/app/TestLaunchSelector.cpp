#include "app/LaunchSelector.h"
#include "support/TestMain.h"

using velk::LaunchDestination;
using velk::LaunchTarget;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(LaunchDestination)

class TestLaunchSelector : public QObject {
    Q_OBJECT

private slots:
    void selectorComesFromTheEnvironmentThenTheArguments_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<QString>>("selector");
        const QString app = QStringLiteral("velk-diagnostics");
        QTest::newRow("neither") << "" << QStringList{app} << std::optional<QString>();
        QTest::newRow("environment") << "camera" << QStringList{app} << std::optional<QString>("camera");
        QTest::newRow("empty environment, argument")
            << "" << QStringList{app, "-velkScreen", "power"} << std::optional<QString>("power");
        QTest::newRow("environment wins")
            << "display" << QStringList{app, "-velkScreen", "camera"} << std::optional<QString>("display");
        QTest::newRow("first occurrence")
            << "" << QStringList{app, "-velkScreen", "audio", "-velkScreen", "camera"}
            << std::optional<QString>("audio");
        QTest::newRow("flag last") << "" << QStringList{app, "-velkScreen"} << std::optional<QString>();
        QTest::newRow("empty argument")
            << "" << QStringList{app, "-velkScreen", ""} << std::optional<QString>("");
        QTest::newRow("argument looking like a flag")
            << "" << QStringList{app, "-velkScreen", "-x"} << std::optional<QString>("-x");
        QTest::newRow("flag is exact")
            << "" << QStringList{app, "-velkscreen", "audio"} << std::optional<QString>();
    }
    void selectorComesFromTheEnvironmentThenTheArguments() {
        QFETCH(QString, environment);
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<QString>, selector);
        QCOMPARE(velk::launchScreen(environment, arguments), selector);
    }

    void destinationOfASelector_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("step");
        QTest::newRow("guided") << "guided" << int(LaunchTarget::Guided) << 0;
        QTest::newRow("guided0") << "guided0" << int(LaunchTarget::Guided) << 0;
        QTest::newRow("guided5") << "guided5" << int(LaunchTarget::Guided) << 5;
        QTest::newRow("guided+5") << "guided+5" << int(LaunchTarget::Guided) << 5;
        QTest::newRow("guided13") << "guided13" << int(LaunchTarget::Guided) << 13;
        QTest::newRow("guided blank 5") << "guided 5" << int(LaunchTarget::Guided) << 0;
        QTest::newRow("guided5x") << "guided5x" << int(LaunchTarget::Guided) << 0;
        QTest::newRow("guidedabc") << "guidedabc" << int(LaunchTarget::Guided) << 0;
        QTest::newRow("guided sign only") << "guided+" << int(LaunchTarget::Guided) << 0;
        QTest::newRow("guided negative: nearest") << "guided-3" << int(LaunchTarget::Guided) << 0;
        QTest::newRow("guided too far: nearest") << "guided99" << int(LaunchTarget::Guided) << 13;
        QTest::newRow("guided past 64 bits")
            << "guided99999999999999999999" << int(LaunchTarget::Guided) << 0;
        QTest::newRow("Guided capital") << "Guided" << int(LaunchTarget::AutoTests) << 0;
        QTest::newRow("GUIDED") << "GUIDED" << int(LaunchTarget::AutoTests) << 0;
        QTest::newRow("display") << "display" << int(LaunchTarget::Display) << 0;
        QTest::newRow("Display capital") << "Display" << int(LaunchTarget::AutoTests) << 0;
        QTest::newRow("camera") << "camera" << int(LaunchTarget::Camera) << 0;
        QTest::newRow("audio") << "audio" << int(LaunchTarget::Audio) << 0;
        QTest::newRow("sensors") << "sensors" << int(LaunchTarget::Sensors) << 0;
        QTest::newRow("biometrics") << "biometrics" << int(LaunchTarget::Biometrics) << 0;
        QTest::newRow("connectivity") << "connectivity" << int(LaunchTarget::Connectivity) << 0;
        QTest::newRow("power") << "power" << int(LaunchTarget::Power) << 0;
        QTest::newRow("condition") << "condition" << int(LaunchTarget::Condition) << 0;
        QTest::newRow("panic") << "panic" << int(LaunchTarget::Panic) << 0;
        QTest::newRow("report") << "report" << int(LaunchTarget::Report) << 0;
        QTest::newRow("report with a blank") << "report " << int(LaunchTarget::AutoTests) << 0;
        QTest::newRow("auto") << "auto" << int(LaunchTarget::AutoTests) << 0;
        QTest::newRow("operator") << "operator" << int(LaunchTarget::Operator) << 0;
        QTest::newRow("cosmetic") << "cosmetic" << int(LaunchTarget::Cosmetic) << 0;
        QTest::newRow("storage") << "storage" << int(LaunchTarget::AutoTests) << 0;
        QTest::newRow("imei") << "imei" << int(LaunchTarget::AutoTests) << 0;
        QTest::newRow("home") << "home" << int(LaunchTarget::AutoTests) << 0;
        QTest::newRow("empty") << "" << int(LaunchTarget::AutoTests) << 0;
    }
    void destinationOfASelector() {
        QFETCH(QString, selector);
        QFETCH(int, target);
        QFETCH(int, step);
        QCOMPARE(velk::destination(selector), (LaunchDestination{LaunchTarget(target), step}));
    }
};

VELK_TEST_MAIN(TestLaunchSelector)
#include "TestLaunchSelector.moc"
