/*
 * Drives SensorsState directly, with no view, through Qt Test data tables. Each data function
 * lists the reports to feed and the unlock flag, display line and recorded value expected
 * afterwards; the matching test function replays them on a fresh state. Proximity unlocks only
 * when a near report is followed by a far one. Brightness unlocks once the level moves 0.02 from
 * its start. Rotation unlocks once two distinct upright orientations are seen. The last test pins
 * the name of each DeviceOrientation value, including one out of range.
 */
#include "sensors/SensorsState.h"
#include "support/TestMain.h"

#include <QObject>

using velk::DeviceOrientation;
using velk::SensorsState;

// Both list types are used as test columns, and QTest::addColumn needs every column type
// registered as a Qt metatype.
Q_DECLARE_METATYPE(QList<bool>)
Q_DECLARE_METATYPE(QList<DeviceOrientation>)

class TestSensorsState : public QObject {
    Q_OBJECT

private slots:
    void proximityNeedsNearThenFar_data();
    void proximityNeedsNearThenFar();
    void brightnessMovesByTwoHundredths_data();
    void brightnessMovesByTwoHundredths();
    void rotationNeedsTwoUprightOrientations_data();
    void rotationNeedsTwoUprightOrientations();
    void orientationNames();
};

void TestSensorsState::proximityNeedsNearThenFar_data() {
    QTest::addColumn<QList<bool>>("reports"); // true: near
    // Holds the return of the last proximityChanged call, not a separate query of the state.
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");

    QTest::newRow("near then far") << QList<bool>{true, false} << true
                                   << QStringLiteral("Near now: no   (covered ✓ then uncovered ✓)")
                                   << QStringLiteral("near seen: true, far seen: true");
    // The far report before any near one is dropped, so the near that follows leaves far seen
    // false and the state locked.
    QTest::newRow("far first does not count")
        << QList<bool>{false, true} << false << QStringLiteral("Near now: YES   (covered ✓ then uncovered …)")
        << QStringLiteral("near seen: true, far seen: false");
    // Two far reports with no near record nothing, so the line matches that of a fresh state.
    QTest::newRow("far only") << QList<bool>{false, false} << false
                              << QStringLiteral("Near now: no   (covered … then uncovered …)")
                              << QStringLiteral("near seen: false, far seen: false");
    // Once both are seen every later report unlocks again, a near one too.
    QTest::newRow("covered again") << QList<bool>{true, false, true} << true
                                   << QStringLiteral("Near now: YES   (covered ✓ then uncovered ✓)")
                                   << QStringLiteral("near seen: true, far seen: true");
}

void TestSensorsState::proximityNeedsNearThenFar() {
    QFETCH(QList<bool>, reports);
    SensorsState state;
    // A fresh state shows neither mark, so every row starts from this same line.
    QCOMPARE(state.proximityLine(), QStringLiteral("Near now: no   (covered … then uncovered …)"));
    // Only the result of the last report is kept, so each row checks where its sequence ends up.
    bool unlocked = false;
    for (bool near : reports)
        unlocked = state.proximityChanged(near);
    QTEST(unlocked, "unlocked");
    QTEST(state.proximityLine(), "line");
    QTEST(state.proximityValue(), "value");
}

void TestSensorsState::brightnessMovesByTwoHundredths_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("level");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");

    // 0.52 − 0.50 reaches the 0.02 step exactly and unlocks.
    QTest::newRow("raised 0.02") << 0.50 << 0.52 << true
                                 << QStringLiteral("Screen brightness now 0.52 (started 0.50)")
                                 << QStringLiteral("auto-brightness moved 0.50 → 0.52");
    // 0.515 − 0.50 = 0.015 falls short of the step and stays locked, yet the line rounds the level
    // to two decimals and shows 0.52, just like the unlocking row above.
    QTest::newRow("raised 0.015") << 0.50 << 0.515 << false
                                  << QStringLiteral("Screen brightness now 0.52 (started 0.50)")
                                  << QStringLiteral("auto-brightness moved 0.50 → 0.52");
    QTest::newRow("lowered 0.3") << 0.80 << 0.50 << true
                                 << QStringLiteral("Screen brightness now 0.50 (started 0.80)")
                                 << QStringLiteral("auto-brightness moved 0.80 → 0.50");
    // One step of a 50-step backlight, whose difference rounds a hair below 0.02 in binary.
    QTest::newRow("one step of fifty")
        << 2.0 / 50 << 3.0 / 50 << true << QStringLiteral("Screen brightness now 0.06 (started 0.04)")
        << QStringLiteral("auto-brightness moved 0.04 → 0.06");
}

void TestSensorsState::brightnessMovesByTwoHundredths() {
    QFETCH(double, start);
    QFETCH(double, level);
    SensorsState state;
    // restartBrightness sets the start that the later level is measured against; brightnessChanged
    // then returns whether that single report unlocks.
    state.restartBrightness(start);
    QTEST(state.brightnessChanged(level), "unlocked");
    QTEST(state.brightnessLine(), "line");
    QTEST(state.brightnessValue(), "value");
}

void TestSensorsState::rotationNeedsTwoUprightOrientations_data() {
    QTest::addColumn<QList<DeviceOrientation>>("reports");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");

    // With no report, unlocked keeps its false start, the line shows a dash and the value is an
    // empty QString.
    QTest::newRow("none") << QList<DeviceOrientation>{} << false << QStringLiteral("Seen: -") << QString();
    // Names come out sorted alphabetically, whatever the report order: landscape-left leads though
    // portrait came first. The line joins them with ", " and the value with a bare comma.
    QTest::newRow("portrait then landscape-left")
        << QList<DeviceOrientation>{DeviceOrientation::portrait, DeviceOrientation::landscapeLeft} << true
        << QStringLiteral("Seen: landscape-left, portrait") << QStringLiteral("landscape-left,portrait");
    // Face-up and face-down are recorded and shown, but only portrait is upright, one short of the
    // two needed.
    QTest::newRow("lying flat never counts")
        << QList<DeviceOrientation>{DeviceOrientation::faceUp, DeviceOrientation::faceDown,
                                    DeviceOrientation::portrait}
        << false << QStringLiteral("Seen: face-down, face-up, portrait")
        << QStringLiteral("face-down,face-up,portrait");
    QTest::newRow("all four") << QList<DeviceOrientation>{DeviceOrientation::faceUp,
                                                          DeviceOrientation::portrait,
                                                          DeviceOrientation::faceDown,
                                                          DeviceOrientation::landscapeLeft}
                              << true << QStringLiteral("Seen: face-down, face-up, landscape-left, portrait")
                              << QStringLiteral("face-down,face-up,landscape-left,portrait");
    // The check runs after an unknown report too; the unknown name is never kept.
    QTest::newRow("unknown after two")
        << QList<DeviceOrientation>{DeviceOrientation::portraitUpsideDown, DeviceOrientation::landscapeRight,
                                    DeviceOrientation::unknown}
        << true << QStringLiteral("Seen: landscape-right, upside-down")
        << QStringLiteral("landscape-right,upside-down");
    // A repeated orientation is kept once, so two portrait reports are still a single upright
    // orientation.
    QTest::newRow("the same one twice")
        << QList<DeviceOrientation>{DeviceOrientation::portrait, DeviceOrientation::portrait} << false
        << QStringLiteral("Seen: portrait") << QStringLiteral("portrait");
}

void TestSensorsState::rotationNeedsTwoUprightOrientations() {
    QFETCH(QList<DeviceOrientation>, reports);
    SensorsState state;
    bool unlocked = false;
    for (DeviceOrientation orientation : reports)
        unlocked = state.orientationChanged(orientation);
    QTEST(unlocked, "unlocked");
    QTEST(state.orientationsLine(), "line");
    QTEST(state.orientationsValue(), "value");
}

void TestSensorsState::orientationNames() {
    const QStringList names{QStringLiteral("unknown"),         QStringLiteral("portrait"),
                            QStringLiteral("upside-down"),     QStringLiteral("landscape-left"),
                            QStringLiteral("landscape-right"), QStringLiteral("face-up"),
                            QStringLiteral("face-down")};
    // Each integer 0 to 6 is cast to the enum, so the list order must follow the enum's value
    // order.
    for (int value = 0; value < names.size(); ++value)
        QCOMPARE(velk::orientationName(DeviceOrientation(value)), names[value]);
    // 7 lies past the last listed value and is named unknown.
    QCOMPARE(velk::orientationName(DeviceOrientation(7)), QStringLiteral("unknown"));
}

VELK_TEST_MAIN(TestSensorsState)
#include "TestSensorsState.moc"
