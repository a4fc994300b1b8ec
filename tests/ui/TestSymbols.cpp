/*
 * Checks the named symbol drawings: every name the screens use must be known, have a path on the
 * 24-point grid, paint a reasonable amount of ink and make an icon. Filled symbols must have their
 * mark cut out, and unknown names must draw nothing. Each symbol is painted in black onto a
 * transparent 48-pixel square, and the test counts the mostly opaque pixels.
 */
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/Symbols.h"

#include <QImage>
#include <QPainter>

namespace {

// Twice the 24-point drawing grid, so each grid point covers two pixels.
constexpr int side = 48;

// The optional flag receives what paintSymbol returned, so callers can check it as well as the
// pixels.
QImage paint(const QString& name, bool* painted = nullptr) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const bool result = velk::paintSymbol(painter, name, QRectF(0, 0, side, side), Qt::black);
    if (painted)
        *painted = result;
    return image;
}

int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// A point of the 24-point drawing grid, in the painted image.
int alphaAt(const QImage& image, qreal x, qreal y) {
    // Scales grid units by 48/24 and truncates, for example 10.6 becomes int(21.2), which is pixel
    // 21.
    return qAlpha(image.pixel(int(x * side / 24), int(y * side / 24)));
}

} // namespace

class TestSymbols : public QObject {
    Q_OBJECT

private slots:
    void everyNamedSymbolDraws_data() {
        QTest::addColumn<QString>("name");
        // The names the screens use, and those of our own chrome.
        for (const char* name :
             {"arrow.counterclockwise", "barcode.viewfinder", "checkmark.circle.fill", "lock.fill",
              "play.fill", "xmark.octagon.fill", "sun.max", "moon", "square.and.arrow.up", "chevron.left",
              "chevron.right", "chevron.up.chevron.down", "airplayaudio"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyNamedSymbolDraws() {
        QFETCH(QString, name);
        QVERIFY(velk::hasSymbol(name));
        QVERIFY(velk::symbolNames().contains(name));
        QVERIFY(!velk::symbolPath(name).isEmpty());
        // The path has to overlap the 0–24 grid, or it would paint outside the square.
        QVERIFY(velk::symbolPath(name).boundingRect().intersects(QRectF(0, 0, 24, 24)));
        bool painted = false;
        const QImage image = paint(name, &painted);
        QVERIFY(painted);
        const int ink = inkedPixels(image);
        // With 2304 pixels, ink must be above 115 and below 2073, so that a blank result or a
        // solid square both fail; the message shows the count.
        QVERIFY2(ink > side * side / 20 && ink < side * side * 9 / 10, qPrintable(QString::number(ink)));
        const QIcon icon = velk::symbolIcon(name, Qt::red);
        QVERIFY(!icon.isNull());
        // The icon is drawn in red, and only its alpha is counted, so the colour does not matter.
        QVERIFY(inkedPixels(icon.pixmap(side, side).toImage()) > 0);
    }

    void filledSymbolsHaveTheirMarkCutOut() {
        // So they read on any background, white on black included.
        const QImage check = paint(QStringLiteral("checkmark.circle.fill"));
        QVERIFY(alphaAt(check, 12, 4) > 200);    // the disc
        // Zero alpha means the tick is cut through the disc, not drawn in black over it.
        QCOMPARE(alphaAt(check, 10.6, 15.6), 0); // the tick
        const QImage octagon = paint(QStringLiteral("xmark.octagon.fill"));
        QVERIFY(alphaAt(octagon, 12, 4) > 200);
        QCOMPARE(alphaAt(octagon, 12, 12), 0); // the cross
    }

    void unknownNameDrawsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << QStringLiteral("bolt.horizontal.circle");
        // The empty string must not match any symbol either.
        QTest::newRow("empty") << QString();
        // Names must match in full, so a prefix of play.fill is unknown.
        QTest::newRow("near miss") << QStringLiteral("play");
    }

    void unknownNameDrawsNothing() {
        QFETCH(QString, name);
        QVERIFY(!velk::hasSymbol(name));
        QVERIFY(velk::symbolPath(name).isEmpty());
        // It starts true, so the check below shows that paintSymbol reports false.
        bool painted = true;
        QCOMPARE(inkedPixels(paint(name, &painted)), 0);
        QVERIFY(!painted);
        QVERIFY(velk::symbolIcon(name, Qt::black).isNull());
        // A button given such a symbol looks like one without.
        velk::Button with(name, QStringLiteral("Retest"), velk::ButtonStyle::bordered);
        velk::Button without(QStringLiteral("Retest"), velk::ButtonStyle::bordered);
        // An unknown symbol must take no space, so the size hint equals that of a button with text
        // only.
        QCOMPARE(with.sizeHint(), without.sizeHint());
    }
};

VELK_TEST_MAIN(TestSymbols)
#include "TestSymbols.moc"
