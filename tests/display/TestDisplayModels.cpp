/*
 * Checks the display tests' models without building any widget: sequences driven step by step by
 * taps and one-second ticks, the scoring of the questionnaire answers, and the formatting of the
 * app's own reading. Each row builds a fresh model and drives it only through its public calls.
 * The expected strings therefore pin the exact wording and counts that the screens show.
 */
#include "display/BrightnessSweep.h"
#include "display/BurnIn.h"
#include "display/ColorSweep.h"
#include "display/LcdQuestionnaire.h"
#include "support/TestMain.h"

using velk::BurnInFill;
using velk::DisplayGamut;
using velk::TestStatus;

// These three enums become QTest data columns, which requires registering them as meta types.
Q_DECLARE_METATYPE(velk::BurnInFill)
Q_DECLARE_METATYPE(velk::DisplayGamut)
Q_DECLARE_METATYPE(velk::TestStatus)

namespace {

// Parts-history answers the questionnaire scores; none is the unchecked answer used in any of the
// four positions.
const QString genuine = QStringLiteral("Genuine Apple Part");
const QString replacedGenuine = QStringLiteral("Genuine part (replaced by Apple)");
const QString unknownPart = QStringLiteral("Unknown Part (not genuine)");
const QString notShown = QStringLiteral("Not shown on this phone");
const QString none = QStringLiteral("Not checked");

} // namespace

class TestDisplayModels : public QObject {
    Q_OBJECT

private slots:
    // Captions name the colour and its position out of five; the last one says "tap to finish"
    // instead of "tap for the next colour".
    void colourSweepCaptions_data() {
        QTest::addColumn<int>("taps");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first") << 0 << "Red 1/5: look at the whole screen, then tap for the next colour";
        QTest::newRow("second") << 1 << "Green 2/5: look at the whole screen, then tap for the next colour";
        QTest::newRow("third") << 2 << "Blue 3/5: look at the whole screen, then tap for the next colour";
        QTest::newRow("fourth") << 3 << "White 4/5: look at the whole screen, then tap for the next colour";
        QTest::newRow("last") << 4 << "Black 5/5: look at the whole screen, then tap to finish";
    }
    void colourSweepCaptions() {
        QFETCH(int, taps);
        QFETCH(QString, caption);
        velk::ColorSweep sweep;
        // nextColour returns false on each of the first four taps.
        for (int i = 0; i < taps; ++i)
            QVERIFY(!sweep.nextColour());
        QCOMPARE(sweep.index(), taps);
        QCOMPARE(sweep.caption(), caption);
    }

    // nextColour returns true only on the fifth tap; later taps return false, and the sweep stays
    // finished on black.
    void colourSweepFinishesOnceOnTheFifthTap() {
        velk::ColorSweep sweep;
        QList<bool> finished;
        for (int tap = 0; tap < 7; ++tap)
            finished.append(sweep.nextColour());
        QCOMPARE(finished, (QList<bool>{false, false, false, false, true, false, false}));
        QVERIFY(sweep.isFinished());
        QCOMPARE(sweep.colour().name, QStringLiteral("Black"));
        QCOMPARE(sweep.colour().colour, QColor(Qt::black));
    }

    // The phases last 10, 12, 6, 6, 4, 4 and 4 seconds, 46 ticks in all; a caption is taken before
    // the first tick and after each of the next 45.
    void burnInLeftAloneEndsAtTheFortySixthTick() {
        velk::BurnIn burnIn;
        QStringList captions{burnIn.caption()};
        for (int tick = 1; tick < 46; ++tick) {
            QVERIFY2(!burnIn.tick(), qPrintable(QString::number(tick)));
            captions.append(burnIn.caption());
        }
        // After 45 ticks the sequence is in the last phase, index 6, with 1 second left; the 46th
        // tick finishes it, and any tick or tap after that returns false.
        QCOMPARE(burnIn.phase(), 6);
        QCOMPARE(burnIn.left(), 1);
        QVERIFY(burnIn.tick());
        QVERIFY(burnIn.isFinished());
        QVERIFY(!burnIn.tick());
        QVERIFY(!burnIn.advance());

        // The countdown runs from each phase's seconds down to 1; at 0 the next phase starts.
        QCOMPARE(
            captions.at(0),
            QStringLiteral("1/7: High-contrast pattern (the phone is imprinting it)  (10s)  tap to skip"));
        QCOMPARE(
            captions.at(9),
            QStringLiteral("1/7: High-contrast pattern (the phone is imprinting it)  (1s)  tap to skip"));
        // Phase starts add up: grey at 10, white at 22 (10+12), black at 28, red at 34, green at
        // 38 and blue at 42.
        QCOMPARE(captions.at(10),
                 QStringLiteral("2/7: Flat grey: look for a faint ghost of the pattern  (12s)  tap to skip"));
        QCOMPARE(captions.at(22), QStringLiteral("3/7: Full white  (6s)  tap to skip"));
        QCOMPARE(captions.at(28), QStringLiteral("4/7: Full black  (6s)  tap to skip"));
        QCOMPARE(captions.at(34), QStringLiteral("5/7: Red  (4s)  tap to skip"));
        QCOMPARE(captions.at(38), QStringLiteral("6/7: Green  (4s)  tap to skip"));
        QCOMPARE(captions.at(42), QStringLiteral("7/7: Blue  (4s)  tap to skip"));
        QCOMPARE(captions.at(45), QStringLiteral("7/7: Blue  (1s)  tap to skip"));
    }

    // Two ticks leave 8 seconds of the first phase; a tap jumps to phase 1 with its full 12
    // seconds, and the countdown carries on from there.
    void burnInTapSkipsTheRestOfAPhase() {
        velk::BurnIn burnIn;
        burnIn.tick();
        burnIn.tick();
        QVERIFY(!burnIn.advance());
        QCOMPARE(burnIn.phase(), 1);
        QCOMPARE(burnIn.left(), 12);
        burnIn.tick();
        QCOMPARE(burnIn.left(), 11);
        // Seven taps in all end the sequence, whatever the time spent.
        for (int tap = 2; tap < 7; ++tap)
            QVERIFY(!burnIn.advance());
        QVERIFY(burnIn.advance());
    }

    // Indexes past the last phase keep the blue fill, as phase 9 shows.
    void burnInFillFollowsThePhaseIndex_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<BurnInFill>("fill");
        QTest::newRow("pattern") << 0 << BurnInFill::pattern;
        QTest::newRow("grey") << 1 << BurnInFill::grey;
        QTest::newRow("white") << 2 << BurnInFill::white;
        QTest::newRow("black") << 3 << BurnInFill::black;
        QTest::newRow("red") << 4 << BurnInFill::red;
        QTest::newRow("green") << 5 << BurnInFill::green;
        QTest::newRow("blue") << 6 << BurnInFill::blue;
        QTest::newRow("beyond the table") << 9 << BurnInFill::blue;
    }
    void burnInFillFollowsThePhaseIndex() {
        QFETCH(int, phase);
        QFETCH(BurnInFill, fill);
        QCOMPARE(velk::burnInFill(phase), fill);
    }

    // Dark counts at a level of 0.1 or lower and bright at 0.9 or higher, and each flag stays set
    // once reached: 0.05 then 0.5 still reads dark. The title shows the last level as a whole
    // percent with the fraction dropped, so 0.899 gives 89% and 0.999 gives 99%; with no level
    // applied it reads 50%.
    void brightnessSweepEnds_data() {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("bright");
        QTest::addColumn<QString>("title");
        QTest::newRow("untouched") << QList<double>{} << false << false << "Brightness 50%";
        QTest::newRow("exactly 0.1 and 0.9") << QList<double>{0.1, 0.9} << true << true << "Brightness 90%";
        QTest::newRow("both ends, any order")
            << QList<double>{1.0, 0.0, 0.42} << true << true << "Brightness 42%";
        QTest::newRow("just short of both")
            << QList<double>{0.101, 0.899} << false << false << "Brightness 89%";
        QTest::newRow("dark only") << QList<double>{0.05, 0.5} << true << false << "Brightness 50%";
        QTest::newRow("bright only") << QList<double>{0.95} << false << true << "Brightness 95%";
        QTest::newRow("fraction dropped") << QList<double>{0.29} << false << false << "Brightness 29%";
        QTest::newRow("just under a whole") << QList<double>{0.999} << false << true << "Brightness 99%";
    }
    void brightnessSweepEnds() {
        QFETCH(QList<double>, levels);
        QFETCH(bool, dark);
        QFETCH(bool, bright);
        QFETCH(QString, title);
        velk::BrightnessSweep sweep;
        for (double level : levels)
            sweep.applyLevel(level);
        QCOMPARE(sweep.darkReached(), dark);
        QCOMPARE(sweep.brightReached(), bright);
        // bothReached is true only when both flags are set.
        QCOMPARE(sweep.bothReached(), dark && bright);
        QCOMPARE(sweep.title(), title);
        // Each end's text and symbol name change together with its flag.
        QCOMPARE(sweep.darkText(), dark ? QStringLiteral("dark reached") : QStringLiteral("go darker"));
        QCOMPARE(sweep.darkSymbol(), dark ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("moon"));
        QCOMPARE(sweep.brightText(),
                 bright ? QStringLiteral("bright reached") : QStringLiteral("go brighter"));
        QCOMPARE(sweep.brightSymbol(),
                 bright ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("sun.max"));
    }

    // A genuine or maker-replaced parts history adds 3 to orig and an unknown part adds 3 to copy;
    // each of the other three answers adds 1 to one side. The evidence lists answered items in
    // question order. The rows show that orig 3 against copy 1 is still Unknown, orig 2 with copy
    // 0 is Original, and copy 3 beats orig 2.
    void questionnaireScores_data() {
        QTest::addColumn<QStringList>("answers"); // parts history, True Tone, colours, touch
        QTest::addColumn<int>("orig");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<TestStatus>("status");
        QTest::addColumn<QString>("observation");
        QTest::newRow("genuine part alone") << QStringList{genuine, none, none, none} << 3 << 0 << "Original"
                                            << TestStatus::pass << "Apple parts history: genuine";
        QTest::newRow("replaced by the maker, also genuine")
            << QStringList{replacedGenuine, none, none, none} << 3 << 0 << "Original" << TestStatus::pass
            << "Apple parts history: genuine";
        QTest::newRow("unknown part alone")
            << QStringList{unknownPart, none, none, none} << 0 << 3 << "Copy / aftermarket"
            << TestStatus::fail << "Apple parts history: Unknown Part";
        QTest::newRow("True Tone and even colours")
            << QStringList{none, "Present", "Even and vivid", none} << 2 << 0 << "Original"
            << TestStatus::pass << "True Tone present, colours even";
        QTest::newRow("no True Tone, uneven colours")
            << QStringList{none, "Missing", "Uneven / washed out", none} << 0 << 2 << "Copy / aftermarket"
            << TestStatus::fail << "True Tone missing, colours uneven";
        QTest::newRow("one each way")
            << QStringList{none, "Missing", "Even and vivid", none} << 1 << 1 << "Unknown"
            << TestStatus::inconclusive << "True Tone missing, colours even";
        QTest::newRow("genuine against three poor answers")
            << QStringList{genuine, "Missing", "Uneven / washed out", "Laggy / ghost touches"} << 3 << 3
            << "Unknown" << TestStatus::inconclusive
            << "Apple parts history: genuine, True Tone missing, colours uneven, touch poor";
        QTest::newRow("genuine with True Tone missing")
            << QStringList{genuine, "Missing", none, none} << 3 << 1 << "Unknown" << TestStatus::inconclusive
            << "Apple parts history: genuine, True Tone missing";
        // A parts history that is not shown scores nothing on either side and adds no evidence, so
        // the result is Unknown with an empty observation.
        QTest::newRow("not shown on this phone") << QStringList{notShown, none, none, none} << 0 << 0
                                                 << "Unknown" << TestStatus::inconclusive << "";
        QTest::newRow("unknown part outweighs good answers")
            << QStringList{unknownPart, "Present", none, "Smooth and accurate"} << 2 << 3
            << "Copy / aftermarket" << TestStatus::fail
            << "Apple parts history: Unknown Part, True Tone present, touch good";
    }
    void questionnaireScores() {
        QFETCH(QStringList, answers);
        QFETCH(int, orig);
        QFETCH(int, copy);
        QFETCH(QString, verdict);
        QFETCH(TestStatus, status);
        QFETCH(QString, observation);
        // The four answers go in the order parts history, then the second, third and fourth
        // questions named in the column comment.
        const velk::LcdScore score = velk::scoreAnswers({answers[0], answers[1], answers[2], answers[3]});
        QCOMPARE(score.orig, orig);
        QCOMPARE(score.copy, copy);
        QCOMPARE(score.evidence.join(QStringLiteral(", ")), observation);
        const velk::LcdVerdict decided = velk::verdictFor(score);
        QCOMPARE(decided.text, verdict);
        QCOMPARE(decided.status, status);
        // The outcome text is "Result: <verdict> (<evidence joined by comma>)", and the brackets
        // stay even when the evidence is empty, giving "Result: Unknown ()".
        QCOMPARE(velk::outcomeText(decided, score),
                 QStringLiteral("Result: ") + verdict + " (" + observation + ")");
    }

    // Any answered parts history, including the not-shown answer, counts 2 and every other
    // answered question counts 1, so answering all four gives 5.
    void questionnaireCountsAnswers_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("count");
        QTest::newRow("nothing") << QStringList{none, none, none, none} << 0;
        QTest::newRow("one card answer") << QStringList{none, "Present", none, none} << 1;
        QTest::newRow("two card answers")
            << QStringList{none, none, "Even and vivid", "Laggy / ghost touches"} << 2;
        QTest::newRow("parts history counts two") << QStringList{notShown, none, none, none} << 2;
        QTest::newRow("everything") << QStringList{genuine, "Missing", "Even and vivid",
                                                   "Smooth and accurate"}
                                    << 5;
    }
    void questionnaireCountsAnswers() {
        QFETCH(QStringList, answers);
        QFETCH(int, count);
        QCOMPARE(velk::answeredCount({answers[0], answers[1], answers[2], answers[3]}), count);
    }

    // Fractional pixel sizes are truncated, and an unspecified gamut reads as standard colour, so
    // a reading of all zeros still yields a full line.
    void readingLine_data() {
        QTest::addColumn<QSizeF>("bounds");
        QTest::addColumn<int>("fps");
        QTest::addColumn<DisplayGamut>("gamut");
        QTest::addColumn<QString>("line");
        QTest::newRow("wide colour") << QSizeF(1170, 2532) << 120 << DisplayGamut::p3
                                     << "Read by the app: 1170x2532 px, 120 Hz, wide colour (P3)";
        QTest::newRow("fractions dropped") << QSizeF(1920.7, 1080.2) << 60 << DisplayGamut::sRGB
                                           << "Read by the app: 1920x1080 px, 60 Hz, standard colour (sRGB)";
        QTest::newRow("nothing read") << QSizeF(0, 0) << 0 << DisplayGamut::unspecified
                                      << "Read by the app: 0x0 px, 0 Hz, standard colour (sRGB)";
    }
    void readingLine() {
        QFETCH(QSizeF, bounds);
        QFETCH(int, fps);
        QFETCH(DisplayGamut, gamut);
        QFETCH(QString, line);
        QCOMPARE(velk::readingLine(bounds, fps, gamut), line);
    }
};

VELK_TEST_MAIN(TestDisplayModels)
#include "TestDisplayModels.moc"
