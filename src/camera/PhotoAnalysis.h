#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace velk {

struct PhotoAnalysis {
    double brightness = 0; // mean grey value, 0 to 255
    double detail = 0;     // mean difference to the right and lower neighbours
};

// Judges a picture from a 128 x 128 grey thumbnail of it, stretched to the square. A null picture
// gives brightness 0 and detail 0.
PhotoAnalysis analyze(const QImage& picture);

// The one-line analysis of a photo shown at `displayedSize`.
QString photoInfo(QSize displayedSize, const PhotoAnalysis& analysis);

// A photo decoded from its file data: its bitmap as stored, and the picture and its size once its
// orientation tag is applied.
struct DecodedPhoto {
    QImage bitmap;
    QImage picture;
    QSize displayedSize;
};

// None when there is no data or it does not decode.
std::optional<DecodedPhoto> decodePhoto(const QByteArray& fileData);

} // namespace velk
