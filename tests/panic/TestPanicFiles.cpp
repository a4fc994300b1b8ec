/*
 * Checks readPanicFile, which turns a path into either the whole text or an error kind, and
 * PanicImport, which reads a list of paths into reports. The cases cover the size cap, malformed
 * UTF-8 including characters split at a 64 KiB chunk boundary, byte order marks, and paths that
 * are not regular files. All generated files live in one temporary directory owned by the test
 * object. The last case parses sample reports from the shared data directory and checks the
 * verdict that diagnose reaches on them.
 */
#include "panic/PanicAnalyzer.h"
#include "panic/PanicFile.h"
#include "panic/PanicImport.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A two-line report: a header object, then a body whose panic text names a missing sensor; the
// import cases expect it to be taken as a kernel panic.
const QByteArray kernelPanic =
    R"({"bug_type":"210","timestamp":"2024-05-01 09:00:00.00 +0000","os_version":"iPhone OS 17.4"})"
    "\n"
    R"({"product":"iPhone12,1","panicString":"panic(cpu 0 caller 0x0): Missing sensor(s): mic1\n"})";
// Same layout as kernelPanic but with a different bug_type and no panic text, which the import
// cases expect to be read as no kernel panic.
const QByteArray appCrash = R"({"bug_type":"309","os_version":"iPhone OS 17.4"})"
                            "\n"
                            R"({"product":"iPhone12,1"})";
// A lone continuation byte: not UTF-8.
const QByteArray notUtf8 = "{\"bug_type\":\"210\"}\n\x80 panic(cpu 0)";

// Writes the bytes and returns the path. Any failure calls qFatal, which ends the whole run and
// not just one case. A file of the same name is truncated, which the chunk cases rely on when they
// reuse their file names.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Creates a file of exactly the given size by growing an empty one. The added bytes are zeros,
// which are valid UTF-8, so only the size decides the outcome at the cap.
QString sizedFile(const QTemporaryDir& dir, const QString& name, qint64 size) {
    const QString path = writeFile(dir, name, {});
    QFile file(path);
    if (!file.resize(size))
        qFatal("cannot size %s", qPrintable(path));
    return path;
}

QStringList names(const QList<velk::PanicReport>& reports) {
    QStringList texts;
    for (const auto& report : reports)
        texts.append(report.name);
    return texts;
}

// Path of a sample report under the shared data directory.
QString sharedReport(const QString& name) {
    return velk::test::sharedDataDirectory() + QStringLiteral("/panic-reports/") + name;
}

} // namespace

class TestPanicFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Each row gives a path and the error that readPanicFile should return; text is expected only
    // when that error is none. The two cap rows are one byte apart, which makes the limit
    // inclusive.
    void readsOnlyRegularUtf8FilesUpToTheCap_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");

        QTest::newRow("regular file")
            << writeFile(m_dir, "panic-full.ips", kernelPanic) << int(velk::PanicFileError::none);
        QTest::newRow("empty file") << writeFile(m_dir, "empty.ips", {}) << int(velk::PanicFileError::none);
        QTest::newRow("exactly the cap")
            << sizedFile(m_dir, "cap.ips", velk::maxPanicFileSize) << int(velk::PanicFileError::none);
        QTest::newRow("one byte over the cap") << sizedFile(m_dir, "over.ips", velk::maxPanicFileSize + 1)
                                               << int(velk::PanicFileError::tooLarge);
        QTest::newRow("lone continuation byte")
            << writeFile(m_dir, "bad.ips", notUtf8) << int(velk::PanicFileError::notUtf8);
        QTest::newRow("overlong slash")
            << writeFile(m_dir, "overlong.ips", "a\xc0\xaf") << int(velk::PanicFileError::notUtf8);
        QTest::newRow("encoded surrogate")
            << writeFile(m_dir, "surrogate.ips", "a\xed\xa0\x80") << int(velk::PanicFileError::notUtf8);
        QTest::newRow("cut in the middle of a character")
            << writeFile(m_dir, "cut.ips", "ab\xe2\x82") << int(velk::PanicFileError::notUtf8);
        // A directory, a device and the FIFO below are refused as not regular, while a path that
        // does not exist counts as unreadable.
        QTest::newRow("directory") << m_dir.path() << int(velk::PanicFileError::notRegularFile);
        QTest::newRow("device") << "/dev/null" << int(velk::PanicFileError::notRegularFile);
        QTest::newRow("missing") << m_dir.filePath("missing.ips") << int(velk::PanicFileError::unreadable);

        // Opening a FIFO for reading waits for a writer, so this row would hang instead of failing
        // if the reader opened it in blocking mode before checking its type.
        const QString fifo = m_dir.filePath("fifo.ips");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QTest::newRow("FIFO without a writer") << fifo << int(velk::PanicFileError::notRegularFile);

        // Symbolic links are followed: a link to a device is refused like the device, and a link
        // to a report is read like the report.
        const QString linkToDevice = m_dir.filePath("zero.ips");
        QVERIFY(QFile::link("/dev/zero", linkToDevice));
        QTest::newRow("link to a device") << linkToDevice << int(velk::PanicFileError::notRegularFile);
        const QString linkToReport = m_dir.filePath("link.ips");
        QVERIFY(QFile::link(m_dir.filePath("panic-full.ips"), linkToReport));
        QTest::newRow("link to a report") << linkToReport << int(velk::PanicFileError::none);
    }
    void readsOnlyRegularUtf8FilesUpToTheCap() {
        QFETCH(QString, path);
        QFETCH(int, error);
        const velk::PanicFileRead read = velk::readPanicFile(path);
        QCOMPARE(int(read.error), error);
        QCOMPARE(read.text.has_value(), error == int(velk::PanicFileError::none));
    }

    // The appended multi-byte characters must come back byte for byte, so nothing is dropped or
    // changed on reading.
    void readTextIsTheWholeFile() {
        const QByteArray bytes = kernelPanic + "\n\xc3\xa9\xf0\x9f\x98\x80";
        const velk::PanicFileRead read = velk::readPanicFile(writeFile(m_dir, "whole.ips", bytes));
        QVERIFY(read.text);
        QCOMPARE(read.text->toUtf8(), bytes);
    }

    // Offsets 65532 to 65536 place a two-byte and a four-byte character so that some begin before
    // the boundary and end after it. For example, the four-byte one at 65534 covers bytes 65534 to
    // 65537.
    void chunkBoundariesKeepCharactersWhole_data() {
        QTest::addColumn<int>("offset"); // where the character starts, around the 64 KiB chunk boundary
        QTest::addColumn<QByteArray>("character");
        for (int offset = 65532; offset <= 65536; ++offset) {
            QTest::newRow(qPrintable("e acute at " + QString::number(offset)))
                << offset << QByteArray("\xc3\xa9");
            QTest::newRow(qPrintable("emoji at " + QString::number(offset)))
                << offset << QByteArray("\xf0\x9f\x98\x80");
        }
    }
    void chunkBoundariesKeepCharactersWhole() {
        QFETCH(int, offset);
        QFETCH(QByteArray, character);
        // The 70000 trailing bytes make the file run well past the first chunk.
        const QByteArray bytes = QByteArray(offset, 'a') + character + QByteArray(70000, 'b');
        const velk::PanicFileRead read = velk::readPanicFile(writeFile(m_dir, "chunks.ips", bytes));
        QVERIFY(read.text);
        QCOMPARE(read.text->toUtf8(), bytes);

        // Spoiling the character's final byte must still be caught when the sequence is split
        // between two chunks.
        QByteArray broken = bytes;
        broken[offset + character.size() - 1] = 'x'; // the character loses its last byte
        QCOMPARE(int(velk::readPanicFile(writeFile(m_dir, "broken.ips", broken)).error),
                 int(velk::PanicFileError::notUtf8));
    }

    // A byte order mark is removed only at the very start. The text begins with the opening brace,
    // and the two later marks, one after the header and one past the first chunk, are kept as
    // characters.
    void byteOrderMarkIsDroppedOnlyAtTheStart() {
        const QByteArray bom = "\xef\xbb\xbf";
        const velk::PanicFileRead read = velk::readPanicFile(
            writeFile(m_dir, "bom.ips", bom + appCrash + bom + QByteArray(70000, ' ') + bom));
        QVERIFY(read.text);
        QVERIFY(read.text->startsWith(u'{'));
        QCOMPARE(read.text->count(QChar::ByteOrderMark), 2);
    }

    // Mode 0 makes the open fail, which gives unreadable. Root ignores the mode, so the case is
    // skipped there.
    void unreadableFileIsPassedOver() {
        if (::geteuid() == 0)
            QSKIP("root reads files whatever their mode");
        const QString path = writeFile(m_dir, "locked.ips", kernelPanic);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        QCOMPARE(int(velk::readPanicFile(path).error), int(velk::PanicFileError::unreadable));
    }

    // The garbled file and the directory are skipped without setting an error. The two readable
    // files keep the order they were given in, opened counts only them, and the panic flag of each
    // comes from its content.
    void importKeepsTheReadableFilesInOrder() {
        velk::PanicImport import;
        QCOMPARE(import.opened(), 0);
        import.handleImport({writeFile(m_dir, "crash.ips", appCrash),
                             writeFile(m_dir, "garbled.ips", notUtf8),
                             writeFile(m_dir, "panic-full-1.ips", kernelPanic), m_dir.path()});
        QCOMPARE(names(import.reports()), (QStringList{"crash.ips", "panic-full-1.ips"}));
        QCOMPARE(import.opened(), 2);
        QCOMPARE(import.error(), QString());
        QVERIFY(!import.reports()[0].isPanic);
        QVERIFY(import.reports()[1].isPanic);
    }

    // A later import replaces earlier results: when it yields nothing readable, the previous
    // report is gone and the error is set. An empty path list also counts as nothing readable, and
    // the next import that succeeds clears the error again.
    void importWithNothingReadableClearsTheResults() {
        velk::PanicImport import;
        import.handleImport({writeFile(m_dir, "panic-full-2.ips", kernelPanic)});
        QCOMPARE(import.opened(), 1);

        import.handleImport({writeFile(m_dir, "garbled-2.ips", notUtf8)});
        QCOMPARE(import.error(), QStringLiteral("Could not read the file(s)."));
        QCOMPARE(import.opened(), 0);
        QVERIFY(import.reports().isEmpty());

        import.handleImport({});
        QCOMPARE(import.error(), QStringLiteral("Could not read the file(s)."));

        import.handleImport({writeFile(m_dir, "crash-2.ips", appCrash)});
        QCOMPARE(import.error(), QString());
        QCOMPARE(import.opened(), 1);
    }

    // Sample reports from the shared data directory, each with its expected panic flag, model
    // string and verdict kind; non-panic reports are expected to carry an empty model.
    void publicReportsReachASensibleVerdict_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("isPanic");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("kind");

        // Use-after-free and memory-tagging panics set off on purpose by a test program.
        QTest::newRow("use after free") << "sample-01.ips" << true << "iPhone12,5"
                                        << "software";
        QTest::newRow("tag check fault") << "sample-02.ips" << true << "iPhone18,2"
                                         << "software";
        // A restart forced with the buttons: the text says panic(cpu, so it counts as a panic.
        QTest::newRow("forced reset") << "sample-03.ips" << true << "iPhone11,8"
                                      << "undetermined";
        QTest::newRow("app crash with a text body") << "sample-04.ips" << false << ""
                                                    << "none";
        QTest::newRow("app crash with 210 in its body") << "sample-05.ips" << false << ""
                                                        << "none";
        QTest::newRow("desktop app crash") << "sample-06.ips" << false << ""
                                           << "none";
    }
    // diagnose is called without a knowledge base argument, so its default is used; every sample
    // must also yield a time.
    void publicReportsReachASensibleVerdict() {
        QFETCH(QString, file);
        const QString path = sharedReport(file);
        VELK_REQUIRE_SHARED_DATA(path);
        velk::PanicImport import;
        import.handleImport({path});
        QCOMPARE(import.opened(), 1);
        const velk::PanicReport& report = import.reports().first();
        QCOMPARE(report.name, file);
        QTEST(report.isPanic, "isPanic");
        QTEST(report.product, "product");
        QVERIFY(!report.when.isEmpty());
        QTEST(velk::PanicAnalyzer::diagnose(import.reports()).kind, "kind");
    }
};

VELK_TEST_MAIN(TestPanicFiles)
#include "TestPanicFiles.moc"
