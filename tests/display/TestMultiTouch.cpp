/*
 * Tests the multi-touch check at two levels: the MultiTouch model fed with hand-built touches, and
 * MultiTouchView driven by real events from a test touchscreen. The model numbers fingers in
 * landing order and tracks the current and best counts. It records test 5 as a pass the first time
 * five are down together, or as a fail with the best count when quit comes first, and records
 * nothing after either. The view turns touch events into model calls, shows counts and a banner,
 * and closes through env.dismissTest. Touchpad input and a missing touchscreen are checked to
 * record nothing.
 */
#include "components/ResultBanner.h"
#include "display/MultiTouch.h"
#include "display/MultiTouchView.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Theme.h"

#include <QSignalSpy>
#include <memory>

using velk::MultiTouch;
using velk::TestMethod;
using velk::TestStatus;

namespace {

// Only its address is used: it is the device part of every TouchId, so all fake fingers come from
// one device.
const int deviceTag = 0;

// A touch id for finger n. numbers() reads the finger back from the id's second member.
MultiTouch::TouchId finger(int n) {
    return {&deviceTag, n};
}

// Finger n at (x, y). y defaults to 100, so most tests line fingers up along x.
MultiTouch::Touch at(int n, qreal x, qreal y = 100) {
    return {finger(n), QPointF(x, y)};
}

// The fingers' numbers on their discs, as (finger, number) in drawing order.
QList<std::pair<int, int>> numbers(const MultiTouch& model) {
    QList<std::pair<int, int>> shown;
    for (const MultiTouch::Dot& dot : model.dots())
        shown.append({dot.id.second, dot.number});
    return shown;
}

using Numbers = QList<std::pair<int, int>>;

// The first Button under the view, used as the quit or done button.
velk::Button* buttonOf(QWidget* view) {
    return view->findChild<velk::Button*>();
}

} // namespace

class TestMultiTouch : public QObject {
    Q_OBJECT

private slots:
    // Creates the touchscreen the view tests send events through.
    // withoutATouchscreenItSaysSoAndRecordsNothing removes it and then makes it again.
    void initTestCase() {
        velk::applyAppStyle(*qApp);
        m_touchScreen.reset(QTest::createTouchDevice());
    }

    // Numbers follow landing order, not id or position, so fingers 7, 2 and 5 in one event get 1,
    // 2 and 3.
    void fingersAreNumberedInLandingOrder() {
        velk::TestEnvironment t;
        MultiTouch model(t.store);
        model.touchesBegan({at(7, 300), at(2, 10), at(5, 150)}); // one event: first seen first
        QCOMPARE(numbers(model), (Numbers{{7, 1}, {2, 2}, {5, 3}}));
        // A finger in a later event takes the next number, 4, and best follows the current count.
        model.touchesBegan({at(1, 50)});
        QCOMPARE(numbers(model), (Numbers{{7, 1}, {2, 2}, {5, 3}, {1, 4}}));
        QCOMPARE(model.countText(), QStringLiteral("now: 4   best: 4"));

        // A moving finger keeps its number, and its disc follows it.
        model.touchesMoved({at(7, 320, 200)});
        QCOMPARE(numbers(model), (Numbers{{7, 1}, {2, 2}, {5, 3}, {1, 4}}));
        QCOMPARE(model.dots().front().centre, QPointF(320, 200));

        // A lifted finger's disc goes at once; the others are renumbered at the next event.
        model.touchesEnded({finger(2)});
        QCOMPARE(numbers(model), (Numbers{{7, 1}, {5, 3}, {1, 4}}));
        QCOMPARE(model.countText(), QStringLiteral("now: 3   best: 4"));
        model.touchesMoved({at(5, 160)});
        // Fingers 7, 5 and 1 keep their order and close the gap, so 1, 3, 4 become 1, 2, 3.
        QCOMPARE(numbers(model), (Numbers{{7, 1}, {5, 2}, {1, 3}}));

        // A move of a finger that never landed is ignored.
        model.touchesMoved({at(9, 10)});
        QCOMPARE(numbers(model), (Numbers{{7, 1}, {5, 2}, {1, 3}}));
        QCOMPARE(model.current(), 3);

        // cancelAll drops every disc but keeps the best of 4. Fewer than five were ever down, so
        // nothing is recorded.
        model.cancelAll();
        QVERIFY(model.dots().empty());
        QCOMPARE(model.countText(), QStringLiteral("now: 0   best: 4"));
        QVERIFY(!t.store.result(5));
    }

    // Two rows: exactly five fingers, and six landing in one event. The six-finger value records
    // the count at the moment of passing.
    void passIsRecordedOnceAtFiveFingers_data() {
        QTest::addColumn<int>("landing");
        QTest::addColumn<QString>("value");
        QTest::newRow("five together") << 5 << "5 simultaneous touches";
        QTest::newRow("six in the same event") << 6 << "6 simultaneous touches";
    }

    // All fingers land in one event, 80 apart along x. The pass is recorded during that event,
    // done() turns true and the button reads Done.
    void passIsRecordedOnceAtFiveFingers() {
        QFETCH(int, landing);
        QFETCH(QString, value);
        velk::TestEnvironment t;
        QSignalSpy recorded(&t.store, &velk::ResultStore::resultChanged);
        MultiTouch model(t.store);
        QList<MultiTouch::Touch> fingers;
        for (int n = 0; n < landing; ++n)
            fingers.append(at(n, 80.0 * n));
        model.touchesBegan(fingers);

        QVERIFY(model.done());
        QVERIFY(t.store.hasRun(5));
        const std::optional<velk::TestResult> result = t.store.result(5);
        QVERIFY(result);
        QCOMPARE(result->status, TestStatus::pass);
        QCOMPARE(result->value, value);
        QCOMPARE(result->observation, QStringLiteral("5 or more fingers registered at once"));
        QCOMPARE(result->method, TestMethod::automated);
        QCOMPARE(model.buttonTitle(), QStringLiteral("Done"));

        // More fingers raise the best and the banner, but record nothing; "Done" only closes.
        model.touchesBegan({at(10, 5), at(11, 6)});
        QCOMPARE(model.maxSeen(), landing + 2);
        QCOMPARE(model.bannerText(), QStringLiteral("TEST COMPLETE\nPASS: ") + QString::number(landing + 2) +
                                         QStringLiteral(" simultaneous touches"));
        model.quit();
        // One resultChanged in all: neither the extra fingers nor quit() after the pass records
        // again.
        QCOMPARE(recorded.count(), 1);
        QCOMPARE(t.store.result(5), result);
    }

    // The best count recorded on quit, once with no touch at all and once after a best of four.
    void quitRecordsTheBestCount_data() {
        QTest::addColumn<int>("best");
        QTest::newRow("before any touch") << 0;
        QTest::newRow("after a best of 4") << 4;
    }

    void quitRecordsTheBestCount() {
        QFETCH(int, best);
        velk::TestEnvironment t;
        QSignalSpy recorded(&t.store, &velk::ResultStore::resultChanged);
        MultiTouch model(t.store);
        // Fingers one after another, never more than `best` down at once.
        for (int n = 0; n < best; ++n)
            model.touchesBegan({at(n, 10.0 * n)});
        // Lifting finger 0 and landing finger 20 brings the count back to best without passing it.
        // For 4, the count goes 4, 3, 4 and best stays 4.
        if (best > 0) {
            model.touchesEnded({finger(0)});
            model.touchesBegan({at(20, 1)});
        }
        QCOMPARE(model.maxSeen(), best);
        // The button names the count that quit will record, for example Quit (record 4).
        QCOMPARE(model.buttonTitle(), QStringLiteral("Quit (record %1)").arg(best));

        // Quitting below five records a fail whose value is the best count, including 0
        // simultaneous touches.
        model.quit();
        const std::optional<velk::TestResult> result = t.store.result(5);
        QVERIFY(result);
        QCOMPARE(result->status, TestStatus::fail);
        QCOMPARE(result->value, QString::number(best) + QStringLiteral(" simultaneous touches"));
        QCOMPARE(result->observation, QStringLiteral("fewer than 5 registered"));
        QCOMPARE(result->method, TestMethod::automated);
        QVERIFY(t.store.hasRun(5));

        // The verdict stays the one recorded: a second press, or five fingers after it.
        model.quit();
        model.touchesBegan({at(30, 1), at(31, 2), at(32, 3), at(33, 4), at(34, 5)});
        QCOMPARE(recorded.count(), 1);
        QCOMPARE(t.store.status(5), std::optional(TestStatus::fail));
        // After a recorded fail the model does not become done, even with five more fingers
        // landing.
        QVERIFY(!model.done());
    }

    // Real touch events reach the model through the view. dismissTest is replaced so closes are
    // counted instead of performed.
    void touchEventsDriveTheScreen() {
        velk::TestEnvironment t;
        int closes = 0;
        t.env.dismissTest = [&] { ++closes; };
        QSignalSpy recorded(&t.store, &velk::ResultStore::resultChanged);
        velk::MultiTouchView view(t.env);
        view.resize(390, 844);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QPointingDevice* device = m_touchScreen.get();
        // The second Label under the view is the one showing the counts.
        auto* count = view.findChildren<velk::Label*>().at(1);
        QCOMPARE(count->text(), QStringLiteral("now: 0   best: 0"));
        QCOMPARE(buttonOf(&view)->text(), QStringLiteral("Quit (record 0)"));

        // Three land, one lifts: its disc goes, the others keep their numbers.
        QTest::touchEvent(&view, device)
            .press(0, QPoint(50, 300))
            .press(1, QPoint(150, 300))
            .press(2, QPoint(250, 300));
        QCOMPARE(numbers(view.model()).size(), 3);
        QTest::touchEvent(&view, device).release(0, QPoint(50, 300)).stationary(1).stationary(2);
        QCOMPARE(count->text(), QStringLiteral("now: 2   best: 3"));
        // Finger 1's disc is now first and still shows 2, because renumbering waits for the next
        // event.
        QCOMPARE(view.model().dots().at(0).number, 2);
        QCOMPARE(buttonOf(&view)->text(), QStringLiteral("Quit (record 3)"));

        // One lifting as another lands in the same event is never both down.
        QTest::touchEvent(&view, device).stationary(1).stationary(2).press(8, QPoint(50, 400));
        QCOMPARE(view.model().maxSeen(), 3);
        QTest::touchEvent(&view, device)
            .release(1, QPoint(150, 300))
            .stationary(2)
            .stationary(8)
            .press(3, QPoint(50, 500));
        // Finger 1 lifts as finger 3 lands in the same event. The release is counted before the
        // press, so the count stays 3 and best never reaches 4.
        QCOMPARE(view.model().maxSeen(), 3);
        QCOMPARE(view.model().current(), 3);

        // Two more land together: five down, the pass records itself once.
        QTest::touchEvent(&view, device)
            .stationary(2)
            .stationary(8)
            .stationary(3)
            .press(4, QPoint(100, 600))
            .press(5, QPoint(200, 600));
        // With fingers 2, 8, 3, 4 and 5 down, the pass is recorded in this event. The banner shows
        // and the button becomes a green Done.
        QCOMPARE(recorded.count(), 1);
        QCOMPARE(t.store.status(5), std::optional(TestStatus::pass));
        QCOMPARE(t.store.result(5)->value, QStringLiteral("5 simultaneous touches"));
        auto* banner = view.findChild<velk::ResultBanner*>();
        QVERIFY(banner && banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("TEST COMPLETE\nPASS: 5 simultaneous touches"));
        QCOMPARE(buttonOf(&view)->text(), QStringLiteral("Done"));
        QCOMPARE(buttonOf(&view)->tint(), velk::color(velk::SystemColor::green));

        // A sixth finger changes the counts only.
        QTest::touchEvent(&view, device)
            .stationary(2)
            .stationary(8)
            .stationary(3)
            .stationary(4)
            .stationary(5)
            .press(7, QPoint(200, 700));
        // Banner and counts follow the sixth finger, but the stored value stays at 5.
        QCOMPARE(banner->text(), QStringLiteral("TEST COMPLETE\nPASS: 6 simultaneous touches"));
        QCOMPARE(count->text(), QStringLiteral("now: 6   best: 6"));
        QCOMPARE(t.store.result(5)->value, QStringLiteral("5 simultaneous touches"));

        // A cancelled touch removes every disc.
        QTouchEvent cancel(QEvent::TouchCancel, device);
        // The cancel goes to the child named touchCountView. Every disc goes, while the best of 6
        // stays.
        QApplication::sendEvent(view.findChild<QWidget*>(QStringLiteral("touchCountView")), &cancel);
        QVERIFY(view.model().dots().empty());
        QCOMPARE(count->text(), QStringLiteral("now: 0   best: 6"));

        // Done only closes: one dismiss, and still one record.
        QTest::mouseClick(buttonOf(&view), Qt::LeftButton);
        QCOMPARE(closes, 1);
        QCOMPARE(recorded.count(), 1);
    }

    // Quit is tinted red before any pass. Pressing it records a fail with the best count and
    // closes without showing a banner.
    void quitRecordsTheFailAndCloses() {
        velk::TestEnvironment t;
        int closes = 0;
        t.env.dismissTest = [&] { ++closes; };
        velk::MultiTouchView view(t.env);
        view.resize(390, 844);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(buttonOf(&view)->tint() == velk::color(velk::SystemColor::red));

        // A finger on the texts counts; a finger on the button presses it.
        velk::Label* headline = view.findChild<velk::Label*>();
        // A finger landing on the headline text still counts, so current becomes 1.
        const QPoint onText = headline->mapTo(&view, headline->rect().center());
        QTest::touchEvent(&view, m_touchScreen.get()).press(0, onText);
        QCOMPARE(view.model().current(), 1);
        QTest::touchEvent(&view, m_touchScreen.get()).release(0, onText);
        // Pressing and releasing on the button presses it. That records the fail with the best of
        // 1 and closes the view.
        const QPoint onButton = buttonOf(&view)->mapTo(&view, buttonOf(&view)->rect().center());
        QTest::touchEvent(&view, m_touchScreen.get()).press(0, onButton);
        QTest::touchEvent(&view, m_touchScreen.get()).release(0, onButton);
        QCOMPARE(t.store.status(5), std::optional(TestStatus::fail));
        QCOMPARE(t.store.result(5)->value, QStringLiteral("1 simultaneous touches"));
        QCOMPARE(closes, 1);
        QVERIFY(!view.findChild<velk::ResultBanner*>());
    }

    // Events from a touchpad device are ignored: five fingers give no discs, no best and no
    // result.
    void fingersOnATouchpadCountNothing() {
        velk::TestEnvironment t;
        velk::MultiTouchView view(t.env);
        view.resize(390, 844);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Made for this test alone and deleted when it ends. The touchscreen in m_touchScreen is
        // kept separately.
        std::unique_ptr<QPointingDevice> touchpad(
            QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad));
        QTest::touchEvent(&view, touchpad.get())
            .press(0, QPoint(50, 300))
            .press(1, QPoint(100, 300))
            .press(2, QPoint(150, 300))
            .press(3, QPoint(200, 300))
            .press(4, QPoint(250, 300));
        QCOMPARE(view.model().maxSeen(), 0);
        QVERIFY(view.model().dots().empty());
        QVERIFY(!t.store.result(5));
        QCOMPARE(buttonOf(&view)->text(), QStringLiteral("Quit (record 0)"));
    }

    // With no touchscreen, the view shows a notice and a plain Quit. Quit closes without a verdict
    // or a run mark.
    void withoutATouchscreenItSaysSoAndRecordsNothing() {
        m_touchScreen.reset(); // Qt lists no touchscreen now
        {
            // The view and environment live in this block, so both are gone before the touchscreen
            // is made again.
            velk::TestEnvironment t;
            int closes = 0;
            t.env.dismissTest = [&] { ++closes; };
            velk::MultiTouchView view(t.env);
            view.resize(390, 844);
            view.show();
            QStringList texts;
            for (auto* label : view.findChildren<velk::Label*>())
                if (label->isVisible())
                    texts.append(label->text());
            QCOMPARE(texts, (QStringList{"Put 5 fingers on the screen together", "now: 0   best: 0",
                                         "No touchscreen found on this device."}));
            // Quit closes with no verdict: the card offers N/A or a failure instead.
            QCOMPARE(buttonOf(&view)->text(), QStringLiteral("Quit"));
            QTest::mouseClick(buttonOf(&view), Qt::LeftButton);
            QCOMPARE(closes, 1);
            QVERIFY(!t.store.result(5));
            QVERIFY(!t.store.hasRun(5));
        }
        // Made again so the tests that follow this one still have a touchscreen.
        m_touchScreen.reset(QTest::createTouchDevice());
    }

private:
    // Made once: the window system keeps every touch device until it is deleted.
    std::unique_ptr<QPointingDevice> m_touchScreen;
};

VELK_TEST_MAIN(TestMultiTouch)
#include "TestMultiTouch.moc"
