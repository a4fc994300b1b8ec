#pragma once

#include "platform/CodeScanner.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace velk {

// The IMEI candidates in one batch of recognised items, item after item: those in a text item's
// transcript and in a barcode's text payload (none for a barcode without one); other items give
// nothing. A number found in two items occurs twice.
QStringList collectCandidates(const QList<ScannedItem>& items);

// The live camera view of the IMEI scan sheet: one scanner of barcodes of every symbology and of
// text, made with the view and started once it is first shown, stopped by `stop()` or when the view
// goes. Every batch of added or updated items that holds IMEI candidates goes to `onFound` in one
// call. A scanner that fails to start is left alone: the view stays black.
class ImeiScanner : public QWidget {
    Q_OBJECT

public:
    using FoundHandler = std::function<void(const QStringList& candidates)>;

    ImeiScanner(Scanners& scanners, FoundHandler onFound, QWidget* parent = nullptr);
    ~ImeiScanner() override;

    // What the scanner looks for: every barcode and text, every item in the picture.
    static ScanOptions scanOptions();

    // Stops scanning for good (again: does nothing).
    void stop();

    CodeScanner& scanner() const { return *m_scanner; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void found(const QList<ScannedItem>& items);

    std::unique_ptr<CodeScanner> m_scanner;
    FoundHandler m_onFound;
    bool m_startQueued = false;
    bool m_stopped = false;
};

} // namespace velk
