/*
 * Checks ResultBanner's look for a passed and a failed result: green or red fill, white bold
 * title2 text shown as plain text, and 20 points of padding on each side. A second test puts a
 * short and a long banner into a 390-wide column with 16-point margins and checks that both span
 * the full width and that the long text wraps, centred, over at least two lines. It saves a
 * picture of the column beside the test executable.
 */
#include "components/ResultBanner.h"
#include "support/TestMain.h"
#include "ui/Label.h"
#include "ui/Theme.h"

#include <QDir>
#include <QVBoxLayout>

class TestResultBanner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void bannerLook_data() {
        QTest::addColumn<bool>("good");
        QTest::addColumn<velk::SystemColor>("fill");
        QTest::newRow("passed") << true << velk::SystemColor::green;
        QTest::newRow("failed") << false << velk::SystemColor::red;
    }

    void bannerLook() {
        QFETCH(bool, good);
        QFETCH(velk::SystemColor, fill);
        // The text carries markup, so the test can show that it is kept and displayed as written.
        velk::ResultBanner banner(QStringLiteral("<b>All 32 border cells</b>"), good);
        QCOMPARE(banner.isGood(), good);
        QCOMPARE(banner.fill(), velk::color(fill, 0.9));
        QCOMPARE(banner.text(), QStringLiteral("<b>All 32 border cells</b>"));
        // Plain text format means the markup is shown literally rather than rendered as bold.
        QCOMPARE(banner.label()->textFormat(), Qt::PlainText);
        QCOMPARE(banner.label()->textColor(), velk::color(velk::SystemColor::white));
        QCOMPARE(banner.label()->font(), velk::textFont(velk::TextStyle::title2, velk::FontWeight::bold));
        // The padding may be split between the banner and its inner layout; only the sum must be
        // 20 on each side.
        QCOMPARE(banner.contentsMargins() + banner.contentLayout()->contentsMargins(),
                 QMargins(20, 20, 20, 20));
    }

    void longTextWrapsCentredAcrossTheFullWidth() {
        QWidget screen;
        auto* column = new QVBoxLayout(&screen);
        column->setContentsMargins(16, 16, 16, 16);
        auto* shortBanner = new velk::ResultBanner(QStringLiteral("PASS"), true);
        auto* longBanner = new velk::ResultBanner(
            QStringLiteral(
                "FAIL: 7 of 32 border cells were never touched, run a finger along every edge again"),
            false);
        column->addWidget(shortBanner);
        column->addWidget(longBanner);
        column->addStretch(1);
        screen.resize(390, 500);
        screen.show();
        QCoreApplication::processEvents();

        // 390 wide less 16 points of margin on each side gives 358 for both banners, whatever the
        // length of their text.
        QCOMPARE(shortBanner->width(), 390 - 32);
        QCOMPARE(longBanner->width(), 390 - 32);
        QVERIFY(longBanner->label()->wordWrap());
        QVERIFY(longBanner->label()->alignment() & Qt::AlignHCenter);
        const int line = QFontMetrics(longBanner->label()->font()).height();
        // A wrapped label is at least two font lines tall; a single line would be shorter than
        // that.
        QVERIFY(longBanner->label()->height() >= 2 * line);
        QVERIFY(screen.grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("result-banners.png"))));
    }
};

VELK_TEST_MAIN(TestResultBanner)
#include "TestResultBanner.moc"
