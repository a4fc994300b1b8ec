/*
 * Checks that the refusal to start is shown in a modal critical alert window that shows its
 * sentence as plain text and blocks the caller until the operator closes it. A zero-delay timer,
 * which can only fire inside the alert's own event loop, finds the visible message box, records
 * what it shows, and clicks its Ok button.
 */
#include "support/TestMain.h"
#include "ui/StartRefusal.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

class TestStartRefusal : public QObject {
    Q_OBJECT

private slots:
    // The sentence the app stops with is shown in an alert window, as plain text, and the call
    // returns only once the operator has closed it.
    void refusalIsShownInAWindowUntilClosed() {
        // The markup in the sentence is there so that a rich-text display would differ from the
        // plain text the test expects.
        const QString sentence = QStringLiteral(
            "VELK Diagnostics cannot lock its saved results (<b>not yours</b>), so it does not "
            "start on them.");
        struct Seen {
            QString text;
            Qt::TextFormat format = Qt::AutoText;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            bool returnedBefore = false;
        } seen;
        bool returned = false;
        // The timer needs a running event loop, so it fires inside the modal loop of tellRefusal;
        // if that call returned at once, nothing would be recorded and the text comparison would
        // fail.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible())
                    continue;
                // The returned flag is still false here while tellRefusal has not yet returned,
                // which the last check relies on.
                seen = {box->text(), box->textFormat(), box->icon(), returned};
                box->button(QMessageBox::Ok)->click();
            }
        });
        velk::tellRefusal(sentence);
        returned = true;
        QCOMPARE(seen.text, sentence);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QVERIFY(!seen.returnedBefore);
    }
};

VELK_TEST_MAIN(TestStartRefusal)
#include "TestStartRefusal.moc"
