#include "platform/ScanSightings.h"
#include "support/FakePlatform.h"
#include "support/TestMain.h"

#include <QSignalSpy>

namespace {

using velk::ScannedItem;

ScannedItem text(const char* transcript) {
    return ScannedItem::text(QString::fromUtf8(transcript));
}
ScannedItem code128(const char* payload) {
    return ScannedItem::barcode(QString::fromUtf8(payload), QStringLiteral("Code128"));
}

} // namespace

class TestCodeScanner : public QObject {
    Q_OBJECT

private slots:
    void itemIsAddedOnceAndUpdatedAfterwards() {
        velk::ScanSightings sightings;
        const auto first = sightings.sort({code128("490154203237518"), text("IMEI 490154203237518")});
        QCOMPARE(first.added, (QList{code128("490154203237518"), text("IMEI 490154203237518")}));
        QVERIFY(first.updated.isEmpty());

        const auto second = sightings.sort({text("IMEI 490154203237518"), code128("356938035643809")});
        QCOMPARE(second.added, QList{code128("356938035643809")});
        QCOMPARE(second.updated, QList{text("IMEI 490154203237518")});

        sightings.reset();
        const auto afresh = sightings.sort({text("IMEI 490154203237518")});
        QCOMPARE(afresh.added, QList{text("IMEI 490154203237518")});
        QVERIFY(afresh.updated.isEmpty());
    }

    void sightingsTellItemsApartByKindSymbologyAndText() {
        velk::ScanSightings sightings;
        const QString digits = QStringLiteral("490154203237518");
        const QList<ScannedItem> distinct{ScannedItem::text(digits),
                                          ScannedItem::barcode(digits, QStringLiteral("Code128")),
                                          ScannedItem::barcode(digits, QStringLiteral("QRCode")),
                                          ScannedItem::barcode(std::nullopt, "QRCode"),
                                          ScannedItem::barcode(QString(), QStringLiteral("QRCode")),
                                          ScannedItem::other()};
        QCOMPARE(sightings.sort(distinct).added, distinct);
        // The same item twice in one picture counts once.
        const auto again = sightings.sort({ScannedItem::text(digits), ScannedItem::text(digits)});
        QCOMPARE(again.updated, QList{ScannedItem::text(digits)});
    }

    void fakeScannerDeliversPushedItemsOnlyWhileScanning() {
        velk::FakePlatform fake;
        velk::Scanners& scanners = *fake.platform().scanners;
        QVERIFY(scanners.isSupported() && scanners.isAvailable());

        auto scanner = scanners.create({});
        QCOMPARE(fake.scanners.createdCount(), 1);
        QCOMPARE(fake.scanners.latest(), scanner.get());
        QSignalSpy added(scanner.get(), &velk::CodeScanner::itemsAdded);
        QSignalSpy updated(scanner.get(), &velk::CodeScanner::itemsUpdated);
        QVERIFY(!fake.scanners.latest()->pushAdded({text("before")}));
        QVERIFY(scanner->start());
        QVERIFY(fake.scanners.latest()->pushAdded({text("a")}));
        QVERIFY(fake.scanners.latest()->pushUpdated({text("a")}));
        scanner->stop();
        QCOMPARE(added.count(), 1);
        QCOMPARE(updated.count(), 1);
        scanner.reset();
        QVERIFY(!fake.scanners.latest());
        QCOMPARE(fake.scanners.startedCount(), 1);
        QCOMPARE(fake.scanners.stoppedCount(), 1);

        fake.scanners.setAvailable(false);
        QVERIFY(!scanners.isAvailable());
        auto unavailable = scanners.create({});
        QVERIFY(!unavailable->start());
        QVERIFY(!unavailable->isScanning());
        QCOMPARE(fake.scanners.createdCount(), 2);
    }
};

VELK_TEST_MAIN(TestCodeScanner)
#include "TestCodeScanner.moc"
