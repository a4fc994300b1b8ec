// A picked panic report file: read as UTF-8 text, split into its header and body, scanned for the
// panic markers and matched against the knowledge base's signatures. The reader gives what one
// strict decoding gives, and a report's fields stay within their caps.
#include "FuzzCheck.h"
#include "panic/PanicAnalyzer.h"
#include "panic/PanicFile.h"
#include "panic/PanicKB.h"
#include "platform/Graphemes.h"
#include "platform/OutsideText.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

using namespace Qt::StringLiterals;

constexpr qsizetype maxSize = 64 * 1024;
// Places the input across the reader's first chunk boundary (64 KiB), where a character may be cut.
constexpr qsizetype padding = 64 * 1024 - 3;

std::unique_ptr<QTemporaryDir> directory;

std::optional<QString> strictlyDecoded(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

velk::PanicFileRead readBack(const QByteArray& contents) {
    const QString path = directory->filePath(u"report.ips"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        std::abort();
    file.close();
    return velk::readPanicFile(path);
}

void checkReader(const QByteArray& contents) {
    const velk::PanicFileRead read = readBack(contents);
    const std::optional<QString> expected = strictlyDecoded(contents);
    FUZZ_CHECK(read.text.has_value() == expected.has_value());
    FUZZ_CHECK(read.error == (expected ? velk::PanicFileError::none : velk::PanicFileError::notUtf8));
    if (expected)
        FUZZ_CHECK(*read.text == *expected);
}

// The members of one line as QJsonDocument reads it; empty when it is no object.
QJsonObject objectOf(QStringView line) {
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

QString stringMember(const QJsonObject& object, const QString& name) {
    const QJsonValue value = object.value(name);
    return value.isString() ? value.toString() : QString();
}

void checkReport(const QString& name, const QString& text) {
    const velk::PanicKB* kb = velk::PanicKB::shared();
    FUZZ_CHECK(kb != nullptr);
    const velk::PanicReport report = velk::PanicAnalyzer::parse(name, text, kb);

    const qsizetype lineFeed = text.indexOf(u'\n');
    const QJsonObject header = objectOf(lineFeed < 0 ? QStringView(text) : QStringView(text).left(lineFeed));
    const QJsonObject body = lineFeed < 0 ? QJsonObject() : objectOf(QStringView(text).mid(lineFeed + 1));
    FUZZ_CHECK(report.when == velk::graphemePrefix(stringMember(header, u"timestamp"_s), 26));
    FUZZ_CHECK(report.os == velk::cappedText(stringMember(header, u"os_version"_s)));
    FUZZ_CHECK(report.product == velk::cappedText(stringMember(body, u"product"_s)));

    FUZZ_CHECK(report.sensors.size() <= velk::PanicAnalyzer::maxSensorEntries);
    if (!report.isPanic)
        FUZZ_CHECK(report.findings.isEmpty() && report.sensors.isEmpty());
    // Findings come in the rows' order, each (row, detail) once, at most the cap per row.
    qsizetype row = 0;
    qsizetype ofRow = 0;
    QSet<std::pair<QString, QString>> seen;
    for (const velk::PanicFinding& finding : report.findings) {
        FUZZ_CHECK(!seen.contains({finding.rowId, finding.detail}));
        seen.insert({finding.rowId, finding.detail});
        const qsizetype before = row;
        while (row < kb->rows.size() && kb->rows[row].id != finding.rowId)
            ++row;
        FUZZ_CHECK(row < kb->rows.size());
        ofRow = row == before ? ofRow + 1 : 1;
        FUZZ_CHECK(ofRow <= velk::PanicAnalyzer::maxMatchesPerRow);
    }

    // Trying the rows only where they can begin finds what scanning the whole text finds.
    static const velk::PanicKB scanned = [kb] {
        velk::PanicKB copy = *kb;
        copy.rowStarts = velk::PanicRowStarts();
        return copy;
    }();
    FUZZ_CHECK(velk::PanicAnalyzer::captures(*kb, text) == velk::PanicAnalyzer::captures(scanned, text));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    silenceQtMessages();
    directory = std::make_unique<QTemporaryDir>();
    return directory->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(maxSize))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkReader(bytes);
    checkReader(QByteArray(padding, ' ') + bytes);

    const std::optional<QString> text = strictlyDecoded(bytes);
    if (!text)
        return 0;
    // A file named for a panic is taken as one whatever it holds.
    checkReport(size % 2 ? u"panic-full.ips"_s : u"report.ips"_s, *text);
    return 0;
}
