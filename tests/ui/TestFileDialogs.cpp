/*
 * Tests the file-dialog layer and the share link built on it. The real QtFileDialogs are driven by
 * finding the visible QFileDialog among the top-level widgets and then rejecting or accepting it
 * directly. This shows that chooseFiles and chooseSaveLocation return before the user answers, and
 * that they call back only on acceptance. ShareLink is exercised against FakeFileDialogs: its
 * saveAnswer decides the outcome, and its recorded request count, suggested name and filters are
 * checked afterwards.
 */
#include "support/FakeFileDialogs.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/FileDialogs.h"
#include "ui/ShareLink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Scans the top-level widgets for a visible QFileDialog. Null means no dialog is open, which the
// waits after a reject use as their end condition.
QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// A failed open is recorded as a test failure, but QVERIFY returns only from this helper, so the
// calling test carries on.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives an empty array when the file cannot be opened, so a missing target compares unequal to any
// expected content.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    // The dialogs keep inside a phone-sized window, whatever size Qt would give them.
    void dialogsStayInsideTheWindow_data() {
        // One row per dialog kind; the bool chooses chooseSaveLocation over chooseFiles.
        QTest::addColumn<bool>("save");
        QTest::newRow("open files") << false;
        QTest::newRow("save a copy") << true;
    }

    void dialogsStayInsideTheWindow() {
        QFETCH(bool, save);
        QWidget window;
        // A 390 x 560 window away from the screen's origin, so the dialog has to be sized and
        // placed to fit inside it.
        window.setGeometry(120, 40, 390, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        velk::QtFileDialogs dialogs;
        // Only the placement is checked, so the callbacks do nothing and the dialog is never
        // answered.
        if (save)
            dialogs.chooseSaveLocation(&window, QStringLiteral("report.pdf"), {}, [](const QString&) {});
        else
            dialogs.chooseFiles(&window, {}, [](const QStringList&) {});
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        // Lets queued events run, so the dialog is measured at its final geometry rather than the
        // one it had when first shown.
        QCoreApplication::processEvents();

        // Frame geometries include title bars. On failure, the message gives the dialog's position
        // and size.
        QVERIFY2(window.frameGeometry().contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3 x %4")
                                .arg(dialog->x())
                                .arg(dialog->y())
                                .arg(dialog->width())
                                .arg(dialog->height())));
        dialog->reject();
        // Waits until the dialog is gone, so the next data row cannot find this one.
        QVERIFY(velk::test::waitUntil([] { return !openDialog(); }));
    }

    void importerGivesEveryPickedFileAndCancelCallsNothing() {
        // The directory and both report files are removed when it goes out of scope.
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("panic-full-1.ips"));
        const QString b = dir.filePath(QStringLiteral("panic-full-2.ips"));
        write(a, "one");
        write(b, "two");
        QWidget window;
        window.show();
        velk::QtFileDialogs dialogs;
        int calls = 0;
        QStringList picked;
        // Counts calls and keeps the last list, so a cancel with no call can be told apart from an
        // answer.
        const auto answer = [&](const QStringList& paths) {
            ++calls;
            picked = paths;
        };

        const QStringList filters{QStringLiteral("Panic reports (*.ips *.txt)"),
                                  QStringLiteral("All files (*)")};
        dialogs.chooseFiles(&window, filters, answer); // returns at once
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        // ExistingFiles allows several files to be picked, which the two-file selection below
        // needs.
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        // In the documents folder, not the working directory, with report files offered first.
        QCOMPARE(dialog->directory().absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(dialog->nameFilters(), filters);
        // The first filter is preselected, so report files are listed before everything else.
        QCOMPARE(dialog->selectedNameFilter(), filters.first());
        dialog->reject();
        QVERIFY(velk::test::waitUntil([] { return !openDialog(); }));
        // A rejected dialog gives no callback at all, not even one with an empty list.
        QCOMPARE(calls, 0);

        dialogs.chooseFiles(&window, filters, answer);
        dialog = openDialog();
        QVERIFY(dialog);
        dialog->setDirectory(dir.path());
        // Quoted names separated by a space select both files at once. They are looked up in dir,
        // which was made the dialog's directory just above.
        dialog->selectFile(QStringLiteral("\"panic-full-1.ips\" \"panic-full-2.ips\""));
        QMetaObject::invokeMethod(dialog, "accept"); // what the Open or Save button does
        // There is no wait here, so the callback must already have run during accept.
        QCOMPARE(calls, 1);
        QCOMPARE(picked.size(), 2);
        // Full paths are checked without relying on their order.
        QVERIFY(picked.contains(a) && picked.contains(b));
    }

    void answerAfterThePresenterWentIsDropped() {
        QWidget window;
        window.show();
        // The presenter is a child of the window, so deleting it below leaves the window and the
        // open dialog in place.
        auto* presenter = new QWidget(&window);
        velk::QtFileDialogs dialogs;
        bool called = false;
        dialogs.chooseSaveLocation(presenter, QStringLiteral("VELK-report-1.pdf"),
                                   {QStringLiteral("PDF document (*.pdf)")},
                                   [&](const QString&) { called = true; });
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        // A save request opens the dialog in save mode, in the documents folder, with the given
        // filter selected.
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->directory().absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("PDF document (*.pdf)"));
        // The presenter goes before the dialog is answered.
        delete presenter;
        QTemporaryDir dir;
        dialog->selectFile(dir.filePath(QStringLiteral("copy.pdf")));
        QMetaObject::invokeMethod(dialog, "accept"); // what the Open or Save button does
        QVERIFY(!dialog->isVisible());               // it was answered
        // The dialog closed, yet the answer never reached the callback of the deleted presenter.
        QVERIFY(!called);
    }

    void shareLinkSavesACopyWhereTheOperatorChooses() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("VELK-report-1700000000.pdf"));
        write(pdf, "%PDF-1.4 report");
        const QString target = dir.filePath(QStringLiteral("chosen.pdf"));
        // The target already exists with other bytes, so the test shows that the copy replaces it.
        write(target, "older file");
        velk::FakeFileDialogs dialogs;
        velk::ShareLink share(QStringLiteral("Share / save the PDF"), dialogs);
        QCOMPARE(share.symbol(), QStringLiteral("square.and.arrow.up"));
        QSignalSpy saved(&share, &velk::ShareLink::saved);
        share.setFile(pdf);

        // The fake hands this path back as if the operator had chosen it.
        dialogs.saveAnswer = target;
        share.click();
        // The saved signal may arrive after click returns, hence the wait.
        QVERIFY(velk::test::waitUntil([&] { return saved.count() == 1; }));
        // Only the PDF's file name is suggested, without its directory.
        QCOMPARE(dialogs.lastSuggestedName, QStringLiteral("VELK-report-1700000000.pdf"));
        QCOMPARE(dialogs.lastNameFilters, QStringList{QStringLiteral("PDF document (*.pdf)")});
        // The signal's first argument is the path that was written.
        QCOMPARE(saved.first().first().toString(), target);
        QCOMPARE(read(target), QByteArray("%PDF-1.4 report"));
    }

    void shareLinkCancelledOrFailingLeavesFilesAlone() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("chosen.pdf"));
        write(target, "older file");
        velk::FakeFileDialogs dialogs;
        velk::ShareLink share(QStringLiteral("Share / save the PDF"), dialogs);
        QSignalSpy saved(&share, &velk::ShareLink::saved);
        QSignalSpy failed(&share, &velk::ShareLink::failed);

        share.click(); // no file yet: nothing is asked
        // saveRequests counts calls into the fake; without a file, the click asks nothing.
        QCOMPARE(dialogs.saveRequests, 0);

        share.setFile(dir.filePath(QStringLiteral("gone.pdf"))); // the report file went away
        dialogs.saveAnswer = std::nullopt;                       // Cancel
        share.click();
        // Gives any queued reaction to the cancel a chance to run before the signals are counted.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.saveRequests, 1);
        // A cancel emits neither saved nor failed, even though the source file is missing.
        QCOMPARE(saved.count() + failed.count(), 0);

        dialogs.saveAnswer = target;
        share.click();
        // Now a target is chosen, but the source does not exist, so failed is emitted.
        QVERIFY(velk::test::waitUntil([&] { return failed.count() == 1; }));
        QCOMPARE(saved.count(), 0);
        // The earlier target keeps its old content.
        QCOMPARE(read(target), QByteArray("older file"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"chosen.pdf"}); // no stray temporary
    }
};

VELK_TEST_MAIN(TestFileDialogs)
#include "TestFileDialogs.moc"
