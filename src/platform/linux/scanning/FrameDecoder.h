#pragma once

#include "platform/CodeScanner.h"

#include <QImage>
#include <memory>

namespace velk {

class TextEngine;

// Finds barcodes (zxing-cpp) and lines of printed text (Tesseract, English, loaded on the first
// picture read for text) in one picture. Keeps the text engine between pictures; use one decoder
// from one thread at a time.
class FrameDecoder {
public:
    explicit FrameDecoder(ScanOptions options);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // Barcodes first, in the order found, then text lines from top to bottom.
    QList<ScannedItem> decode(const QImage& picture);

private:
    QList<ScannedItem> readText(const QImage& gray);
    bool prepareTextEngine();

    ScanOptions m_options;
    std::unique_ptr<TextEngine> m_ocr;
    bool m_ocrUnusable = false;
};

// The items in one picture, with a decoder of its own (slow for a stream of pictures).
QList<ScannedItem> decodeFrame(const QImage& picture, const ScanOptions& options);

// The directory holding Tesseract's English data, or empty when none is installed.
QString tessdataDirectory();

} // namespace velk
