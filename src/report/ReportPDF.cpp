/*
 * Turns the result store into the lines of a plain-text report and draws them as monospaced A4 PDF
 * pages. reportLines builds the header, the cosmetic defects and the catalogue sorted by group and
 * then id, passing stored texts through isolatedText and flattening every line break. drawPages
 * places the lines at a fixed step, starts a new page past a fixed height and cuts each line to a
 * count of graphemes. make renders everything into memory and only then replaces the file named by
 * the time in seconds in the temporary directory.
 */
#include "ReportPDF.h"

#include "platform/Clock.h"
#include "platform/Graphemes.h"
#include "platform/OutsideText.h"
#include "platform/Platform.h"
#include "platform/PrivateFile.h"
#include "platform/Storage.h"
#include "platform/SystemInfo.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace velk {

namespace {

// A4 in points, laid out in points: text from the top-left corner of each line.
constexpr qreal left = 30;
constexpr qreal top = 36;
// Because the writer draws at 72 dpi, one unit is one point, so these values are page coordinates
// as they stand.
constexpr qreal lineStep = 11.5;
// A line that starts below this begins a new page: 67 lines a page.
constexpr qreal lastLineTop = 800;
// Counted in graphemes through graphemePrefix, and a longer line is cut, not wrapped.
constexpr qsizetype maxLineLength = 105;
constexpr qreal fontPoints = 8.5;

// The text with every line break read as one space.
QString oneLine(QString text) {
    // CRLF is replaced first so that it becomes one space rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // LF, CR, VT, FF, NEL, line separator and paragraph separator all become a space.
    for (const char16_t lineBreak : {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'})
        text.replace(QChar(lineBreak), QLatin1Char(' '));
    return text;
}

// Day, abbreviated month, year, hours and minutes in English whatever the phone's language,
// e.g. "16 Dec 2026, 14:05", in the phone's time zone.
QString reportDate(qint64 nowMs) {
    // QLocale::c() gives English month names whatever the system locale is, and
    // fromMSecsSinceEpoch gives local time.
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(nowMs), QStringLiteral("d MMM yyyy, HH:mm"));
}

QList<QTest> testsByGroupAndId() {
    QList<QTest> tests = catalogue();
    // Groups are ordered by QString comparison, which is case-sensitive, and ids by number within
    // a group.
    std::sort(tests.begin(), tests.end(), [](const QTest& a, const QTest& b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.id < b.id;
    });
    return tests;
}

void appendTests(QStringList& lines, const ResultStore& store) {
    QString previousGroup;
    for (const QTest& test : testsByGroupAndId()) {
        // Every group, the first one included, opens with a blank line and its name in capitals,
        // so the first group follows the blank line that ends the header or the defects with a
        // second blank.
        if (test.group != previousGroup) {
            lines.append(QString());
            lines.append(test.group.toUpper());
            previousGroup = test.group;
        }
        const std::optional<TestResult> result = store.result(test.id);
        QString line = QStringLiteral("  #") + QString::number(test.id) + QLatin1Char(' ') + test.name +
                       QStringLiteral(": ") +
                       (result ? rawValue(result->status) : QStringLiteral("NOT DONE"));
        // The value is added only when it is non-empty, and the observation goes on its own
        // indented line.
        if (result && !result->value.isEmpty())
            line += QStringLiteral(" - ") + isolatedText(result->value);
        lines.append(line);
        if (result && !result->observation.isEmpty())
            lines.append(QStringLiteral("       ") + isolatedText(result->observation));
    }
}

bool drawPages(QIODevice& device, const QStringList& lines) {
    QPdfWriter writer(&device);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4)); // 595 x 842 points
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(fontPoints);
    painter.setFont(font);
    // drawText places text by its baseline, so the ascent is added to put each line's top at y.
    // The metrics are taken for the writer so they match the PDF.
    const qreal ascent = QFontMetricsF(painter.font(), &writer).ascent();

    qreal y = top;
    for (const QString& line : lines) {
        // The page break is checked before a line is drawn, so no page is left empty and no blank
        // page is added at the end.
        if (y > lastLineTop) {
            if (!writer.newPage()) {
                // The painter is ended before returning, so it is not left active on the writer.
                painter.end();
                return false;
            }
            y = top;
        }
        painter.drawText(QPointF(left, y + ascent), graphemePrefix(line, maxLineLength));
        y += lineStep;
    }
    return painter.end();
}

} // namespace

QStringList reportLines(const ResultStore& store, const QString& summary, const Platform& platform) {
    const SystemInfo& system = *platform.system;
    QStringList lines{
        QStringLiteral("VELK QC REPORT"),
        QString(),
        summary,
        QStringLiteral("Phone: Apple ") + isolatedText(system.machineIdentifier()) +
            QStringLiteral("  iOS ") + isolatedText(system.systemVersion()),
        QStringLiteral("Operator: ") + isolatedText(store.operatorName()) + QStringLiteral("   Shop: ") +
            isolatedText(store.shopId()),
        QStringLiteral("Date: ") + reportDate(platform.clock->nowMs()),
        QStringLiteral("Display panel: ") + isolatedText(store.lcd()),
        QString(),
    };
    if (!store.cosmetic().isEmpty()) {
        lines.append(QStringLiteral("DEFECTS"));
        for (const CosmeticItem& item : store.cosmetic())
            lines.append(QStringLiteral("  ") + isolatedText(item.panel) + QStringLiteral(": ") +
                         isolatedText(item.category) + QStringLiteral(" (") + isolatedText(item.severity) +
                         QLatin1Char(')'));
        lines.append(QString());
    }
    appendTests(lines, store);
    // Flattened last, so the summary, the group names and every stored text are all covered.
    for (QString& line : lines)
        line = oneLine(line);
    return lines;
}

namespace ReportPDF {

std::optional<QString> make(const ResultStore& store, const QString& summary, const Platform& platform) {
    const std::optional<QString> directory = platform.storage->temporaryDirectory();
    // With no temporary directory nothing is drawn at all.
    if (!directory)
        return std::nullopt;
    // Whole seconds name the file, so a second report made in the same second replaces the first.
    const qint64 seconds = platform.clock->nowMs() / 1000;
    const QString path =
        QDir(*directory)
            .filePath(QStringLiteral("VELK-report-") + QString::number(seconds) + QStringLiteral(".pdf"));

    // Drawn whole in memory first, so only a complete document ever takes the file's place.
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    if (!drawPages(document, reportLines(store, summary, platform)))
        return std::nullopt;
    document.close();
    if (!replaceFileAtomically(path, document.data()))
        return std::nullopt;
    return path;
}

} // namespace ReportPDF

} // namespace velk
