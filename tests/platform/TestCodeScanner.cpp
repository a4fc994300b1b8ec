/*
 * Checks the scanning layer from picture to reported item. ScanSightings sorts each picture's
 * items into those new since the last reset and those seen before. FramePipeline hands one picture
 * at a time to a supplied decoder off the main thread and emits decoded back on it, refusing
 * pictures while a decode runs. GatedDecoder holds each decode at a semaphore until the test
 * releases it, so busy states can be observed in a fixed order. The last two tests cover the Linux
 * scanners on a machine without a camera and the fake platform's scanners, whose pushes reach the
 * signals only between start and stop.
 */
#include "platform/ScanSightings.h"
#include "platform/linux/camera/FramePipeline.h"
#include "platform/linux/scanning/LinuxScanners.h"
#include "support/FakePlatform.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QWidget>
#include <algorithm>
#include <atomic>

namespace {

using velk::ScannedItem;

// Shorthands for the two item kinds the tests compare against; the barcode always carries the
// Code128 symbology name.
ScannedItem text(const char* transcript) {
    return ScannedItem::text(QString::fromUtf8(transcript));
}
ScannedItem code128(const char* payload) {
    return ScannedItem::barcode(QString::fromUtf8(payload), QStringLiteral("Code128"));
}

// A decoder that waits for the test to let each picture through and names the picture by its width.
struct GatedDecoder {
    // Not copyable: a copy would share the same gate and release it again in its own destructor.
    GatedDecoder() = default;
    GatedDecoder(const GatedDecoder&) = delete;
    GatedDecoder& operator=(const GatedDecoder&) = delete;
    // Lets a decode that a failed check left waiting end, so the test program can exit.
    ~GatedDecoder() { gate->release(16); }

    // Shared with every decoder() closure, so a decode still running on a worker keeps gate,
    // counter and flag alive after the GatedDecoder is gone. Each decode takes one permit, so
    // exactly as many decodes finish as the test releases.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    // Counts decodes that started; it is bumped before the wait, so a decode held at the gate
    // already counts.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    // Whether the latest decode ran on the thread that called decoder(); the tests expect false.
    std::shared_ptr<std::atomic<bool>> onMainThread = std::make_shared<std::atomic<bool>>(false);

    // The closure takes the calling thread as the main thread and names the picture by its width,
    // so a 24-pixel-wide frame decodes to the text item "24".
    velk::FramePipeline::Decoder decoder() const {
        return [gate = gate, calls = calls, onMainThread = onMainThread,
                main = QThread::currentThread()](const QImage& picture) {
            ++*calls;
            *onMainThread = QThread::currentThread() == main;
            // Blocks the worker until the test releases a permit; permits released beforehand let
            // the decode pass straight through.
            gate->acquire();
            return QList{ScannedItem::text(QString::number(picture.width()))};
        };
    }
};

// A blank white picture; only its width matters to GatedDecoder.
QImage pictureOfWidth(int width) {
    QImage picture(width, 10, QImage::Format_Grayscale8);
    picture.fill(255);
    return picture;
}

} // namespace

class TestCodeScanner : public QObject {
    Q_OBJECT

private slots:
    // The first sighting of an item is added, later sightings in the same ScanSightings are
    // updated, and reset forgets everything seen.
    void itemIsAddedOnceAndUpdatedAfterwards() {
        velk::ScanSightings sightings;
        // Both items are new, so added holds them in the order given.
        const auto first = sightings.sort({code128("490154203237518"), text("IMEI 490154203237518")});
        QCOMPARE(first.added, (QList{code128("490154203237518"), text("IMEI 490154203237518")}));
        QVERIFY(first.updated.isEmpty());

        // The text item was seen in the first picture, so it moves to updated; the new barcode
        // number is added.
        const auto second = sightings.sort({text("IMEI 490154203237518"), code128("356938035643809")});
        QCOMPARE(second.added, QList{code128("356938035643809")});
        QCOMPARE(second.updated, QList{text("IMEI 490154203237518")});

        // After reset the same text counts as new again.
        sightings.reset();
        const auto afresh = sightings.sort({text("IMEI 490154203237518")});
        QCOMPARE(afresh.added, QList{text("IMEI 490154203237518")});
        QVERIFY(afresh.updated.isEmpty());
    }

    // Items differ if kind, symbology or text differ: the same digits as text, Code128 and QRCode
    // are three items, and a QR code with no text (nullopt) is not the same as one with an empty
    // string.
    void sightingsTellItemsApartByKindSymbologyAndText() {
        velk::ScanSightings sightings;
        const QString digits = QStringLiteral("490154203237518");
        const QList<ScannedItem> distinct{ScannedItem::text(digits),
                                          ScannedItem::barcode(digits, QStringLiteral("Code128")),
                                          ScannedItem::barcode(digits, QStringLiteral("QRCode")),
                                          ScannedItem::barcode(std::nullopt, "QRCode"),
                                          ScannedItem::barcode(QString(), QStringLiteral("QRCode")),
                                          ScannedItem::other()};
        // All six are added and none merged.
        QCOMPARE(sightings.sort(distinct).added, distinct);
        // The same item twice in one picture counts once.
        const auto again = sightings.sort({ScannedItem::text(digits), ScannedItem::text(digits)});
        // The duplicate collapses to one updated entry, since text(digits) was already added by
        // the first sort.
        QCOMPARE(again.updated, QList{ScannedItem::text(digits)});
    }

    // While a decode runs, submit returns false and drops the picture instead of queuing it:
    // widths 2 and 3 never reach the decoder, so the second result names width 4.
    void pipelineDropsPicturesWhileBusy() {
        GatedDecoder gated;
        velk::FramePipeline pipeline(gated.decoder());
        QSignalSpy decoded(&pipeline, &velk::FramePipeline::decoded);

        QVERIFY(pipeline.submit(pictureOfWidth(1)));
        QVERIFY(pipeline.isBusy());
        QVERIFY(!pipeline.submit(pictureOfWidth(2)));
        QVERIFY(!pipeline.submit(pictureOfWidth(3)));
        // Lets the held decode of width 1 finish.
        gated.gate->release();
        QVERIFY(velk::test::waitUntil([&] { return decoded.count() == 1; }));
        QVERIFY(!pipeline.isBusy());
        QCOMPARE(decoded.at(0).at(0).value<QList<ScannedItem>>(), QList{text("1")});

        QVERIFY(pipeline.submit(pictureOfWidth(4)));
        gated.gate->release();
        QVERIFY(velk::test::waitUntil([&] { return decoded.count() == 2; }));
        QCOMPARE(decoded.at(1).at(0).value<QList<ScannedItem>>(), QList{text("4")});
        // Two calls in all confirm the dropped pictures were never decoded.
        QCOMPARE(gated.calls->load(), 2);
        QVERIFY(!gated.onMainThread->load());
    }

    void cameraFramesBecomePicturesOffTheMainThread() {
        GatedDecoder gated;
        velk::FramePipeline pipeline(gated.decoder());
        QSignalSpy decoded(&pipeline, &velk::FramePipeline::decoded);
        // Two permits up front so no decode in this test waits at the gate.
        gated.gate->release(2);

        // A 24×10 white BGRA frame; the pipeline turns it into a picture whose width, 24, comes
        // back as the text item.
        QVideoFrame frame(QVideoFrameFormat(QSize(24, 10), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        // Each row starts at y × bytesPerLine, which may exceed width × 4 bytes, so row padding is
        // skipped.
        for (int y = 0; y < frame.height(); ++y)
            std::fill_n(frame.bits(0) + y * frame.bytesPerLine(0), frame.width() * 4, uchar(255));
        frame.unmap();
        QVERIFY(pipeline.submit(frame));
        QVERIFY(velk::test::waitUntil([&] { return decoded.count() == 1; }));
        QCOMPARE(decoded.at(0).at(0).value<QList<ScannedItem>>(), QList{text("24")});
        QVERIFY(!gated.onMainThread->load());

        // A frame that gives no picture decodes to nothing, without calling the decoder.
        QVERIFY(pipeline.submit(QVideoFrame()));
        QVERIFY(velk::test::waitUntil([&] { return decoded.count() == 2; }));
        // A frame with no picture still emits decoded, with an empty list.
        QCOMPARE(decoded.at(1).at(0).value<QList<ScannedItem>>(), QList<ScannedItem>());
        // Still one call: the empty frame never reached the decoder.
        QCOMPARE(gated.calls->load(), 1);
    }

    // The decoder runs on a pool thread, yet the decoded signal reaches a receiver on this thread.
    void itemsArriveOnTheMainThread() {
        GatedDecoder gated;
        velk::FramePipeline pipeline(gated.decoder());
        QThread* arrivedOn = nullptr;
        connect(&pipeline, &velk::FramePipeline::decoded, this,
                [&] { arrivedOn = QThread::currentThread(); });
        // Released before submit so the decode passes at once.
        gated.gate->release();
        QVERIFY(pipeline.submit(pictureOfWidth(1)));
        QVERIFY(velk::test::waitUntil([&] { return arrivedOn != nullptr; }));
        QCOMPARE(arrivedOn, QThread::currentThread());
    }

    // discardPending while a decode is held drops its result: the decode still completes and the
    // pipeline turns idle, but decoded is never emitted.
    void discardedDecodeReportsNothing() {
        GatedDecoder gated;
        velk::FramePipeline pipeline(gated.decoder());
        QSignalSpy decoded(&pipeline, &velk::FramePipeline::decoded);
        QVERIFY(pipeline.submit(pictureOfWidth(1)));
        pipeline.discardPending();
        gated.gate->release();
        QVERIFY(velk::test::waitUntil([&] { return !pipeline.isBusy(); }));
        QCOMPARE(decoded.count(), 0);

        // The next picture reports again.
        gated.gate->release();
        // Discarding touched only the decode already running; the next submit reports normally.
        QVERIFY(pipeline.submit(pictureOfWidth(2)));
        QVERIFY(velk::test::waitUntil([&] { return decoded.count() == 1; }));
    }

    // The pipeline is destroyed while its decode is held at the gate, so the worker finishes after
    // the pipeline is gone.
    void pipelineGoneDuringADecodeIsSafe() {
        GatedDecoder gated;
        auto pipeline = std::make_unique<velk::FramePipeline>(gated.decoder());
        QVERIFY(pipeline->submit(pictureOfWidth(1)));
        pipeline.reset();
        gated.gate->release();
        // Waits for the global pool to finish the released decode, then runs pending events so
        // anything that decode posted is handled before the check.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(gated.calls->load(), 1);
    }

    // Only meaningful with no camera present; otherwise skipped.
    void linuxScannerWithoutCameraStartsNothing() {
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        velk::LinuxScanners scanners;
        // Support is learned asynchronously, so the test waits until it is known before checking
        // it.
        QVERIFY(velk::test::waitUntil([&] { return scanners.isKnown(); }));
        QVERIFY(!scanners.isSupported());
        QVERIFY(!scanners.isAvailable());

        // The options are kept as given even though the scanner cannot start.
        const velk::ScanOptions options{velk::ScanOptions::Barcodes::qrOnly, false, false};
        const auto scanner = scanners.create(options);
        QCOMPARE(scanner->options().barcodes, velk::ScanOptions::Barcodes::qrOnly);
        QVERIFY(!scanner->options().recognizesText);
        QVERIFY(!scanner->options().recognizesMultipleItems);

        // A preview can be made and parented to a sheet even with no camera.
        QWidget sheet;
        QPointer<QWidget> preview = scanner->createPreview(&sheet);
        QVERIFY(preview);
        QCOMPARE(preview->parentWidget(), &sheet);
        sheet.show();

        QSignalSpy added(scanner.get(), &velk::CodeScanner::itemsAdded);
        // start fails, and stop after a failed start is harmless; no items arrive.
        QVERIFY(!scanner->start());
        QVERIFY(!scanner->isScanning());
        scanner->stop();
        QCoreApplication::processEvents();
        QCOMPARE(added.count(), 0);

        // The preview may go before the scanner, and a new one can be made.
        delete preview.data();
        // After the preview is deleted under the scanner, events are processed so any cleanup
        // runs, and a new preview must still be obtainable.
        QCoreApplication::processEvents();
        QVERIFY(scanner->createPreview(&sheet));
    }

    // The fake counts creations, starts and stops, and latest points at the live scanner;
    // pushAdded and pushUpdated return whether the push was delivered, which happens only between
    // start and stop.
    void fakeScannerDeliversPushedItemsOnlyWhileScanning() {
        velk::FakePlatform fake;
        velk::Scanners& scanners = *fake.platform().scanners;
        QVERIFY(scanners.isSupported() && scanners.isAvailable());

        auto scanner = scanners.create({});
        QCOMPARE(fake.scanners.createdCount(), 1);
        QCOMPARE(fake.scanners.latest(), scanner.get());
        QSignalSpy added(scanner.get(), &velk::CodeScanner::itemsAdded);
        QSignalSpy updated(scanner.get(), &velk::CodeScanner::itemsUpdated);
        // Pushed before start: refused, and not seen by the spy.
        QVERIFY(!fake.scanners.latest()->pushAdded({text("before")}));
        QVERIFY(scanner->start());
        QVERIFY(fake.scanners.latest()->pushAdded({text("a")}));
        QVERIFY(fake.scanners.latest()->pushUpdated({text("a")}));
        scanner->stop();
        QCOMPARE(added.count(), 1);
        QCOMPARE(updated.count(), 1);
        // Destroying the scanner clears latest.
        scanner.reset();
        QVERIFY(!fake.scanners.latest());
        QCOMPARE(fake.scanners.startedCount(), 1);
        QCOMPARE(fake.scanners.stoppedCount(), 1);

        // With availability off, creation still succeeds and is counted, but start fails.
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
