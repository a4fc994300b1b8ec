#include "platform/linux/scanning/FrameDecoder.h"

#include "platform/linux/scanning/TextEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QTransform>
#include <ZXing/ReadBarcode.h>
#include <algorithm>

namespace velk {

namespace {

constexpr auto englishData = "eng.traineddata";

bool holdsEnglish(const QString& directory) {
    return !directory.isEmpty() && QFileInfo(QDir(directory).filePath(QLatin1String(englishData))).isFile();
}

QString text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

ScannedItem barcodeItem(const ZXing::Result& result) {
    const QString symbology = QString::fromLatin1(ZXing::ToString(result.format()));
    if (result.contentType() == ZXing::ContentType::Binary)
        return ScannedItem::barcode(std::nullopt, symbology);
    return ScannedItem::barcode(text(result.text()), symbology);
}

ZXing::DecodeHints hintsFor(ZXing::BarcodeFormats formats, int maxSymbols) {
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    // The turned passes are ours (below); scaled-down passes add nothing on a camera picture.
    hints.setTryRotate(false);
    hints.setTryDownscale(false);
    hints.setMaxNumberOfSymbols(maxSymbols);
    return hints;
}

ZXing::Results read(const QImage& gray, const ZXing::DecodeHints& hints) {
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    return ZXing::ReadBarcodes(view, hints);
}

// Share of the pixels in columns [left, right) that are on the same side of `threshold` in both rows.
double rowAgreement(const QImage& gray, int rowA, int rowB, int left, int right, int threshold) {
    const uchar* a = gray.constScanLine(rowA);
    const uchar* b = gray.constScanLine(rowB);
    int same = 0;
    for (int x = left; x < right; ++x)
        same += (a[x] < threshold) == (b[x] < threshold);
    return double(same) / double(right - left);
}

// Whites out the bar code read at `position`, so that the next pass finds the others. The reader saw
// it on a few rows only; its bars are followed up and down as long as each row repeats its neighbour.
void eraseBarcode(QImage& gray, const ZXing::Position& position) {
    int left = gray.width(), right = 0, top = gray.height(), bottom = 0;
    for (const ZXing::PointI& point : position) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    const int pad = 2 + (right - left) / 20;
    left = std::clamp(left - pad, 0, gray.width() - 1);
    right = std::clamp(right + pad, left + 1, gray.width());
    top = std::clamp(top, 0, gray.height() - 1);
    bottom = std::clamp(bottom, top, gray.height() - 1);

    const uchar* middle = gray.constScanLine((top + bottom) / 2);
    const auto [darkest, lightest] = std::minmax_element(middle + left, middle + right);
    const int threshold = (int(*darkest) + int(*lightest) + 1) / 2;
    constexpr double sameBars = 0.85;
    while (top > 0 && rowAgreement(gray, top - 1, top, left, right, threshold) >= sameBars)
        --top;
    while (bottom + 1 < gray.height() &&
           rowAgreement(gray, bottom + 1, bottom, left, right, threshold) >= sameBars)
        ++bottom;
    for (int y = top; y <= bottom; ++y)
        std::fill(gray.scanLine(y) + left, gray.scanLine(y) + right, uchar(255));
}

void appendNew(QList<ScannedItem>& items, const ScannedItem& item) {
    if (!items.contains(item))
        items.append(item);
}

// Bar codes, one per pass, each whited out before the next. zxing-cpp 1.4 aborts on a picture that
// holds one bar code twice when asked for several symbols at once; asked for one, it never compares.
void readLinearCodes(QImage gray, int limit, QList<ScannedItem>& items) {
    constexpr int maxPasses = 12;
    const ZXing::DecodeHints hints = hintsFor(ZXing::BarcodeFormat::LinearCodes, 1);
    for (int pass = 0; pass < maxPasses && items.size() < limit; ++pass) {
        const ZXing::Results results = read(gray, hints);
        if (results.empty() || !results.front().isValid())
            return;
        appendNew(items, barcodeItem(results.front()));
        eraseBarcode(gray, results.front().position());
    }
}

QList<ScannedItem> readBarcodes(const QImage& gray, const ScanOptions& options) {
    const int limit = options.recognizesMultipleItems ? 255 : 1;
    QList<ScannedItem> items;
    if (options.barcodes == ScanOptions::Barcodes::everySymbology) {
        readLinearCodes(gray, limit, items);
        // Bar codes standing on end are read across the turned picture.
        if (items.size() < limit)
            readLinearCodes(gray.transformed(QTransform().rotate(90)), limit, items);
    }
    // Matrix codes read in any orientation, several at once.
    const auto matrixFormats = options.barcodes == ScanOptions::Barcodes::qrOnly
                                   ? ZXing::BarcodeFormat::QRCode
                                   : ZXing::BarcodeFormat::MatrixCodes;
    if (items.size() < limit) {
        for (const ZXing::Result& result : read(gray, hintsFor(matrixFormats, int(limit - items.size())))) {
            if (result.isValid())
                appendNew(items, barcodeItem(result));
        }
    }
    return items.mid(0, limit);
}

} // namespace

QString tessdataDirectory() {
    QStringList candidates;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        candidates << prefix << QDir(prefix).filePath(QStringLiteral("tessdata"));
    // Debian keeps the data under a directory named for the engine's or the data's version.
    const QDir shared(QStringLiteral("/usr/share/tesseract-ocr"));
    for (const QString& version :
         shared.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
        candidates << shared.filePath(version + QLatin1String("/tessdata"));
    candidates << QStringLiteral("/usr/share/tessdata") << QStringLiteral("/usr/local/share/tessdata");
    for (const QString& candidate : std::as_const(candidates)) {
        if (holdsEnglish(candidate))
            return QDir(candidate).absolutePath();
    }
    return {};
}

FrameDecoder::FrameDecoder(ScanOptions options)
    : m_options(options) {}

FrameDecoder::~FrameDecoder() = default;

QList<ScannedItem> FrameDecoder::decode(const QImage& picture) {
    if (picture.isNull())
        return {};
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QList<ScannedItem> items = readBarcodes(gray, m_options);
    if (!m_options.recognizesMultipleItems && !items.isEmpty())
        return items.mid(0, 1);
    if (m_options.recognizesText)
        items += readText(gray);
    if (!m_options.recognizesMultipleItems)
        return items.mid(0, 1);
    return items;
}

bool FrameDecoder::prepareTextEngine() {
    if (m_ocr)
        return true;
    if (m_ocrUnusable)
        return false;
    m_ocr = loadTextEngine(tessdataDirectory());
    m_ocrUnusable = !m_ocr;
    return !m_ocrUnusable;
}

QList<ScannedItem> FrameDecoder::readText(const QImage& gray) {
    if (!prepareTextEngine())
        return {};
    QList<ScannedItem> items;
    for (const QString& line : m_ocr->readLines(gray))
        items.append(ScannedItem::text(line));
    return items;
}

QList<ScannedItem> decodeFrame(const QImage& picture, const ScanOptions& options) {
    FrameDecoder decoder(options);
    return decoder.decode(picture);
}

} // namespace velk
