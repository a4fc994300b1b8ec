#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace velk {

// What a scanner looks for in the camera picture.
struct ScanOptions {
    enum class Barcodes { everySymbology, qrOnly };

    Barcodes barcodes = Barcodes::everySymbology;
    // Printed or on-screen text (English letters and digits) besides barcodes.
    bool recognizesText = false;
    // Every item in a picture, or only the first one found (barcodes before text).
    bool recognizesMultipleItems = true;
};

// One thing the scanner recognised in the camera picture.
struct ScannedItem {
    enum class Kind { text, barcode, other };

    static ScannedItem text(QString transcript);
    static ScannedItem barcode(std::optional<QString> payload, QString symbology = {});
    static ScannedItem other();

    Kind kind = Kind::other;
    // Text item: the recognised line of text.
    QString transcript;
    // Barcode item: its content as text; none when the code carries binary data only.
    std::optional<QString> payload;
    // Barcode item: the symbology's name ("QRCode", "Code128", "EAN-13", ...).
    QString symbology;

    bool operator==(const ScannedItem&) const = default;
};

// A live scanner of barcodes and text in the camera picture, made for one presentation of a scan
// sheet. Starting and stopping are the caller's; creating one starts nothing. Items arrive on the
// main thread. Within one scanning session (start to stop) an item is "added" the first time it is
// seen and "updated" every later time it is seen again; an item is the same when its kind, symbology
// and text (payload or transcript) are the same.
class CodeScanner : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ScanOptions options() const = 0;

    // Starts the camera and recognition; false when there is no usable camera. Never throws.
    virtual bool start() = 0;
    // Stops the camera; a picture still being decoded reports nothing. Safe to call at any time.
    virtual void stop() = 0;
    virtual bool isScanning() const = 0;

    // A new widget showing the live camera picture, owned by `parent` (or by the layout it is put
    // in). Only the latest preview shows the picture. Without a camera it stays black.
    virtual QWidget* createPreview(QWidget* parent) = 0;

signals:
    void itemsAdded(const QList<velk::ScannedItem>& items);
    void itemsUpdated(const QList<velk::ScannedItem>& items);
    // The camera stopped working while scanning; scanning has stopped.
    void failed();
};

// Makes scanners and says whether this phone can scan at all.
class Scanners : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the phone's cameras are known yet (they are looked for in the background); until
    // then the phone is neither supported nor available.
    virtual bool isKnown() const = 0;
    // Whether the phone has a camera that a scanner can use.
    virtual bool isSupported() const = 0;
    // Whether that camera can be used now (present and working).
    virtual bool isAvailable() const = 0;

    virtual std::unique_ptr<CodeScanner> create(const ScanOptions& options) = 0;

signals:
    // What the three answers above say may have changed.
    void availabilityChanged();
};

} // namespace velk
