/*
 * Tests for status chips and result captions. One data table maps each TestStatus, and the
 * no-result case, to a label and a system colour, and checks it through both chipLook and a
 * StatusChip widget. A second table checks how resultCaption joins a result's value and
 * observation. A rendering test grabs a row of chips on white and samples pixels to check the
 * chip's size, its translucent fill and its rounded corner.
 */
#include "results/ResultLine.h"
#include "results/StatusChip.h"
#include "support/TestMain.h"
#include "ui/Theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <optional>

using velk::SystemColor;
using velk::TestStatus;

// Lets QTest data columns hold optional statuses and results.
Q_DECLARE_METATYPE(std::optional<velk::TestStatus>)
Q_DECLARE_METATYPE(std::optional<velk::TestResult>)

class TestStatusChip : public QObject {
    Q_OBJECT

private slots:
    // Seven rows: each status plus the no-result case, which shows a dash in gray.
    void chipNamesEveryStatus_data() {
        QTest::addColumn<std::optional<TestStatus>>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<SystemColor>("colour");
        QTest::newRow("pass") << std::optional(TestStatus::pass) << "PASS" << SystemColor::green;
        QTest::newRow("fail") << std::optional(TestStatus::fail) << "FAIL" << SystemColor::red;
        QTest::newRow("not applicable") << std::optional(TestStatus::na) << "N/A" << SystemColor::orange;
        QTest::newRow("unsupported") << std::optional(TestStatus::unsupported) << "UNSUPP"
                                     << SystemColor::orange;
        QTest::newRow("inconclusive")
            << std::optional(TestStatus::inconclusive) << "CHECK" << SystemColor::blue;
        QTest::newRow("blocked") << std::optional(TestStatus::blocked) << "BLOCKED" << SystemColor::blue;
        QTest::newRow("no result") << std::optional<TestStatus>() << QStringLiteral("\u2014")
                                   << SystemColor::gray;
    }

    void chipNamesEveryStatus() {
        QFETCH(std::optional<TestStatus>, status);
        QFETCH(QString, text);
        QFETCH(SystemColor, colour);
        // The widget shows the same text that chipLook gives.
        QCOMPARE(velk::chipLook(status), (velk::ChipLook{text, colour}));
        velk::StatusChip chip(status);
        QCOMPARE(chip.text(), text);
    }

    // Empty parts are left out, a middle dot joins two parts, and text is kept as is, spaces and
    // markup included.
    void captionJoinsWhatIsThere_data() {
        QTest::addColumn<std::optional<velk::TestResult>>("result");
        QTest::addColumn<QString>("caption");
        const auto result = [](const char* value, const char* observation) {
            return std::optional(velk::TestResult{4, TestStatus::pass, QString::fromUtf8(value),
                                                  QString::fromUtf8(observation), velk::TestMethod::automated,
                                                  1});
        };
        QTest::newRow("no result") << std::optional<velk::TestResult>() << QString();
        QTest::newRow("both empty") << result("", "") << QString();
        QTest::newRow("value only") << result("96/96 cells", "") << "96/96 cells";
        QTest::newRow("observation only") << result("", "took 12 s") << "took 12 s";
        QTest::newRow("both") << result("96/96 cells", "took 12 s")
                              << QStringLiteral("96/96 cells \u00B7 took 12 s");
        QTest::newRow("verbatim") << result(" <b>x</b> ", "a · b")
                                  << QStringLiteral(" <b>x</b>  \u00B7 a · b");
        // An override in the value stays inside it and cannot reverse the observation.
        QTest::newRow("right-to-left override")
            << result("\u202e3 dead", "ok") << QStringLiteral("\u2068\u202e3 dead\u2069 \u00B7 ok");
    }

    void captionJoinsWhatIsThere() {
        QFETCH(std::optional<velk::TestResult>, result);
        QFETCH(QString, caption);
        QCOMPARE(velk::resultCaption(result), caption);
    }

    // Draws a chip for each status on white and keeps the grab as chips.png beside the test
    // binary, so it can be looked at by hand.
    void chipIsACapsuleOfTheColourAtOneFifth() {
        velk::applyAppStyle(*qApp);
        QWidget row;
        velk::setBackgroundColor(&row, Qt::white);
        auto* layout = new QHBoxLayout(&row);
        QList<velk::StatusChip*> chips;
        for (const auto status :
             {std::optional(TestStatus::pass), std::optional(TestStatus::fail), std::optional(TestStatus::na),
              std::optional(TestStatus::unsupported), std::optional(TestStatus::inconclusive),
              std::optional(TestStatus::blocked), std::optional<TestStatus>()}) {
            chips.append(new velk::StatusChip(status));
            layout->addWidget(chips.last());
        }
        row.show();
        const QImage image = row.grab().toImage();
        image.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("chips.png")));

        velk::StatusChip* pass = chips.first();
        const QFontMetrics metrics(velk::textFont(velk::TextStyle::caption2, velk::FontWeight::bold));
        // Size = label advance in caption2 bold plus 14 wide, and font height plus 6 tall.
        QCOMPARE(pass->size(),
                 QSize(metrics.horizontalAdvance(QStringLiteral("PASS")) + 14, metrics.height() + 6));
        // Inside the capsule beside the text: green at 0.2 over white.
        const QPoint inside = pass->geometry().topLeft() + QPoint(4, pass->height() / 2);
        const QColor green = velk::color(SystemColor::green);
        // The colour at 0.2 opacity over white, channel by channel: 255 − (255 − c) × 0.2, so a
        // channel of 0 gives 204 and 255 stays 255; up to 2 off is allowed for rounding.
        const QColor expected(255 - qRound((255 - green.red()) * 0.2),
                              255 - qRound((255 - green.green()) * 0.2),
                              255 - qRound((255 - green.blue()) * 0.2));
        const QColor seen = image.pixelColor(inside);
        QVERIFY2(qAbs(seen.red() - expected.red()) <= 2 && qAbs(seen.green() - expected.green()) <= 2 &&
                     qAbs(seen.blue() - expected.blue()) <= 2,
                 qPrintable(seen.name()));
        // The corner lies outside the capsule.
        QCOMPARE(image.pixelColor(pass->geometry().topLeft()), QColor(Qt::white));
    }
};

VELK_TEST_MAIN(TestStatusChip)
#include "TestStatusChip.moc"
