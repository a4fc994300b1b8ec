/*
 * Checks the camera list screen against a fake camera backend: the lens count it records as result
 * 70, how it waits for the device list, that restoring a minimised window does not recount, and
 * that every link opens its own screen. Each test function, and each data row, gets a fresh
 * TestEnvironment from init. The tests set up the fake devices, the system identifier and the
 * result store before calling showCameraList. They do this first because the view counts as soon
 * as it is shown and settled. Afterwards they read the labels and the store back.
 */
#include "camera/AutofocusScreen.h"
#include "camera/CameraCountRow.h"
#include "camera/CameraTestView.h"
#include "camera/ExtraLensScreen.h"
#include "camera/LensTestScreen.h"
#include "camera/TorchScreen.h"
#include "camera/VideoScreen.h"
#include "components/TestLinks.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Label.h"
#include "ui/NavigationStack.h"

#include <memory>

using velk::CameraPosition;
using velk::CameraType;
using velk::TestMethod;
using velk::TestStatus;

class TestCameraTestView : public QObject {
    Q_OBJECT

    std::unique_ptr<velk::TestEnvironment> m_t;

    // The fake camera of the current environment; usable only between init and cleanup, since
    // cleanup resets m_t.
    velk::FakeCameraBackend& backend() { return m_t->fake.camera; }

    void addCameras(const QStringList& ids) {
        // Short ids map to fixed devices; an id missing from this table adds a default-constructed
        // CameraDevice, because QHash::value returns one.
        const QHash<QString, velk::CameraDevice> devices{
            {"front", {"front", CameraPosition::front, CameraType::wideAngle}},
            {"wide", {"wide", CameraPosition::back, CameraType::wideAngle}},
            {"ultra", {"ultra", CameraPosition::back, CameraType::ultraWide}},
            {"tele", {"tele", CameraPosition::back, CameraType::telephoto}},
        };
        // Devices are added in the order given. The first data row adds "tele" first, yet its
        // expected text starts with "Rear main", so the view is expected to order lenses by type
        // rather than by insertion.
        for (const QString& id : ids)
            backend().addDevice(devices.value(id));
    }

    // The Camera screen at the root of a navigation stack, shown.
    std::unique_ptr<velk::NavigationStack> showCameraList() {
        // The view gets the same environment as the test, so it reads the fakes and writes to the
        // store that the assertions inspect.
        auto stack = std::make_unique<velk::NavigationStack>(new velk::CameraTestView(m_t->env));
        stack->resize(390, 844);
        stack->show();
        // Lets the show and the count it triggers run before the caller asserts anything.
        velk::test::settle();
        return stack;
    }

private slots:
    // A new environment per run keeps results and fake devices from leaking between tests and data
    // rows.
    void init() { m_t = std::make_unique<velk::TestEnvironment>(); }
    void cleanup() { m_t.reset(); }

    // A front camera alone or no camera fails; any rear lens passes, even an ultra-wide without
    // the main lens. The observation lists only the rear lenses, and is empty when there are none.
    void countRecordsTheLensesFound_data() {
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TestStatus>("status");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("observation");
        QTest::newRow("three rear lenses and a front camera")
            << QStringList{"tele", "front", "ultra", "wide"}
            << "Rear: Rear main, Ultra-wide, Telephoto, front: yes. Compare with the spec sheet of "
               "iPhone15,3."
            << TestStatus::pass << "3 rear lens(es) + 1 front"
            << "Rear main, Ultra-wide, Telephoto";
        QTest::newRow("main and ultra-wide")
            << QStringList{"front", "wide", "ultra"}
            << "Rear: Rear main, Ultra-wide, front: yes. Compare with the spec sheet of iPhone15,3."
            << TestStatus::pass << "2 rear lens(es) + 1 front"
            << "Rear main, Ultra-wide";
        QTest::newRow("ultra-wide without the main lens")
            << QStringList{"ultra"}
            << "Rear: Ultra-wide, front: no. Compare with the spec sheet of iPhone15,3." << TestStatus::pass
            << "1 rear lens(es) + 0 front"
            << "Ultra-wide";
        QTest::newRow("only a front camera")
            << QStringList{"front"} << "Rear: , front: yes. Compare with the spec sheet of iPhone15,3."
            << TestStatus::fail << "0 rear lens(es) + 1 front"
            << "";
        QTest::newRow("no camera at all")
            << QStringList{} << "Rear: , front: no. Compare with the spec sheet of iPhone15,3."
            << TestStatus::fail << "0 rear lens(es) + 0 front"
            << "";
    }
    void countRecordsTheLensesFound() {
        QFETCH(QStringList, cameras);
        QFETCH(QString, text);
        QFETCH(TestStatus, status);
        QFETCH(QString, value);
        QFETCH(QString, observation);
        addCameras(cameras);
        // The identifier is quoted at the end of the expected text.
        m_t->fake.system.identifier = "iPhone15,3";
        // An earlier result, whatever its status and method, is replaced.
        m_t->store.record(70, TestStatus::inconclusive, "old", "typed", TestMethod::operatorConfirmed);

        auto stack = showCameraList();
        // root() returns a base page type; the cast relies on showCameraList having put a
        // CameraTestView there.
        auto* row = static_cast<velk::CameraTestView*>(stack->root())->countRow();
        QCOMPARE(row->lensesLabel()->text(), text);
        QCOMPARE(row->line()->titleLabel()->text(), "#70 Camera module count matches model spec");
        const velk::TestResult result = m_t->store.results().value(70);
        QCOMPARE(result.status, status);
        QCOMPARE(result.value, value);
        QCOMPARE(result.observation, observation);
        // The new result is automated even though the earlier one was operator-confirmed.
        QCOMPARE(result.method, TestMethod::automated);
    }

    // The cameras are listed in the background: nothing is counted before, and the count is made
    // and recorded when they become known while the list is shown.
    void countWaitsForTheCameraList() {
        addCameras({"front", "wide"});
        // The devices exist but are not reported yet, so the view has nothing to count when it is
        // shown.
        backend().setDevicesListed(false);
        m_t->fake.system.identifier = "iPhone15,3";
        auto stack = showCameraList();
        auto* row = static_cast<velk::CameraTestView*>(stack->root())->countRow();
        // An empty status means nothing has been recorded for 70.
        QVERIFY(!m_t->store.status(70));
        QVERIFY(!row->lensesLabel()->isVisibleTo(row));

        backend().setDevicesListed(true);
        // No settle precedes this check, so the row is expected to update as soon as the listing
        // is reported.
        QVERIFY(row->lensesLabel()->isVisibleTo(row));
        QCOMPARE(row->lensesLabel()->text(),
                 "Rear: Rear main, front: yes. Compare with the spec sheet of iPhone15,3.");
        QCOMPARE(m_t->store.status(70), TestStatus::pass);
        QCOMPARE(m_t->store.results().value(70).value, "1 rear lens(es) + 1 front");
    }

    // Restoring the minimised window is no new visit: the count is not recorded again.
    void restoredWindowDoesNotCountAgain() {
        addCameras({"front", "wide"});
        auto stack = showCameraList();
        QCOMPARE(m_t->store.status(70), TestStatus::pass);
        // Clearing the result makes any recount during the restore visible as a new status.
        m_t->store.clear(70);
        stack->showMinimized();
        velk::test::settle();
        stack->showNormal();
        velk::test::settle();
        QVERIFY(stack->root()->isVisible());
        QVERIFY(!m_t->store.status(70));
    }

    // Each link opens its own test screen anew; coming back to the list counts again.
    void linksOpenTheirScreensAndComingBackCountsAgain() {
        addCameras({"front", "wide", "ultra", "tele"});
        auto stack = showCameraList();
        const QList<velk::TestLink*> links = stack->root()->findChildren<velk::TestLink*>();
        // The ids and the kinds below are in the order findChildren returns the links, and the
        // test relies on that order.
        const QList<qint64> ids{16, 17, 18, 19, 20, 21, 22};
        QCOMPARE(links.size(), ids.size());
        // Falls back to the class name so that a wrong screen shows its actual class in the
        // failure message.
        const auto kindOf = [](velk::Page* page) -> QString {
            if (qobject_cast<velk::LensTestScreen*>(page))
                return "lens";
            if (qobject_cast<velk::ExtraLensScreen*>(page))
                return "extra";
            if (qobject_cast<velk::AutofocusScreen*>(page))
                return "focus";
            if (qobject_cast<velk::TorchScreen*>(page))
                return "torch";
            if (qobject_cast<velk::VideoScreen*>(page))
                return "video";
            return page->metaObject()->className();
        };
        const QStringList kinds{"lens", "lens", "extra", "focus", "torch", "video", "lens"};
        for (qsizetype i = 0; i < links.size(); ++i) {
            // The screen's own rows are the catalogue's.
            const velk::QTest& test = links[i]->line()->test();
            QCOMPARE(test.id, ids[i]);
            QCOMPARE(test.name, velk::catalogueTest(ids[i])->name);
            QCOMPARE(test.group, velk::catalogueTest(ids[i])->group);

            // Cleared before each click, so the pass seen after popping proves that returning
            // counted again.
            m_t->store.clear(70);
            links[i]->click();
            velk::test::settle();
            // Two pages: the list and the screen the link pushed.
            QCOMPARE(stack->depth(), 2);
            QCOMPARE(kindOf(stack->top()), kinds[i]);
            QCOMPARE(stack->top()->title(), test.name);
            // pop returns true when a page was removed.
            QVERIFY(stack->pop());
            velk::test::settle();
            QCOMPARE(m_t->store.status(70), TestStatus::pass);
        }
    }
};

VELK_TEST_MAIN(TestCameraTestView)
#include "TestCameraTestView.moc"
