/*
 * Decodes photo files and scores a picture by its mean grey level and by the mean difference
 * between neighbouring pixels. Both scores are measured on a 128x128 grey thumbnail, so the cost
 * does not grow with the photo's size. photoInfo turns the displayed size and the scores into one
 * line with a verdict.
 */
#include "PhotoAnalysis.h"

#include "results/NumberText.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cstdlib>

namespace velk {

namespace {

constexpr int thumbnailSide = 128;

// The picture drawn over black into a square grey thumbnail, without keeping its aspect ratio.
QImage greyThumbnail(const QImage& picture) {
    // RGB32 has no alpha, and the black fill makes transparent parts of the picture count as
    // black.
    QImage square(thumbnailSide, thumbnailSide, QImage::Format_RGB32);
    square.fill(Qt::black);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, thumbnailSide, thumbnailSide), picture);
    painter.end();
    // One byte per pixel, 0 to 255, which the scan-line indexing in analyze relies on.
    return square.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

PhotoAnalysis analyze(const QImage& picture) {
    // A null picture gives a default-constructed analysis.
    if (picture.isNull())
        return {};
    const QImage thumbnail = greyThumbnail(picture);
    if (thumbnail.isNull())
        return {};
    auto pixel = [&](int x, int y) { return int(thumbnail.constScanLine(y)[x]); };

    // At most 16384 pixels of 255 each, so the sum stays below 4.2 million.
    qint64 sum = 0;
    for (int y = 0; y < thumbnailSide; ++y) {
        for (int x = 0; x < thumbnailSide; ++x)
            sum += pixel(x, y);
    }
    double differences = 0;
    // Stopping one short keeps x + 1 and y + 1 inside the thumbnail, so there are 127 x 127 =
    // 16129 starting pixels, each adding its right and lower difference.
    for (int y = 0; y < thumbnailSide - 1; ++y) {
        for (int x = 0; x < thumbnailSide - 1; ++x)
            differences += std::abs(pixel(x, y) - pixel(x + 1, y)) + std::abs(pixel(x, y) - pixel(x, y + 1));
    }
    const double pixels = thumbnailSide * thumbnailSide;
    const double starts = (thumbnailSide - 1) * (thumbnailSide - 1);
    // Brightness ranges from 0 to 255 and detail from 0 to 510. An even grey picture scores 0
    // detail, and pixels alternating between 0 and 255 score 510.
    return {double(sum) / pixels, differences / starts};
}

QString photoInfo(QSize displayedSize, const PhotoAnalysis& analysis) {
    QString verdict;
    // Brightness is checked first, so a dark picture is called black however detailed it is.
    // Brightness 5 is black; brightness 100 with detail 1.5 is low detail.
    if (analysis.brightness < 8.0)
        verdict = QStringLiteral("(BLACK image: camera or cover problem)");
    else if (analysis.detail < 2.0)
        verdict = QStringLiteral("(very low detail: blurry or covered lens?)");
    else
        verdict = QStringLiteral("(looks like a real picture)");
    // For example "4032x3024 px, brightness 118/255, detail score 12.3 (looks like a real
    // picture)".
    return QString::number(displayedSize.width()) + u'x' + QString::number(displayedSize.height()) +
           QStringLiteral(" px, brightness ") + wholeNumber(analysis.brightness) +
           QStringLiteral("/255, detail score ") + fixedText(analysis.detail, 1) + u' ' + verdict;
}

std::optional<DecodedPhoto> decodePhoto(const QByteArray& fileData) {
    if (fileData.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(fileData);
    QImageReader reader(&buffer);
    // The first read ignores any orientation tag, so bitmap keeps the pixels as stored.
    reader.setAutoTransform(false);
    DecodedPhoto photo;
    photo.bitmap = reader.read();
    if (photo.bitmap.isNull())
        return std::nullopt;
    photo.picture = photo.bitmap;
    // A tagged file is read a second time with the orientation applied; if that read fails,
    // picture stays the stored bitmap.
    if (reader.transformation() != QImageIOHandler::TransformationNone) {
        QBuffer again;
        again.setData(fileData);
        QImageReader oriented(&again);
        oriented.setAutoTransform(true);
        const QImage picture = oriented.read();
        if (!picture.isNull())
            photo.picture = picture;
    }
    // The size after orientation: a 4032x3024 file tagged with a quarter turn gives 3024x4032.
    photo.displayedSize = photo.picture.size();
    return photo;
}

} // namespace velk
