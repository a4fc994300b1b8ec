// The GUI thread's budget, measured. Every screen of the screen registry, the home checklist,
// every full-screen test and the panic screen with many reports is made and shown in a 390 x 844
// window while a 1 ms timer notes the longest time the GUI thread did not answer. For each it
// prints how long the GUI thread was blocked while the screen was made and shown, and the longest
// gap in the following 3 s while the screen is scrolled a page at a time; a plain Qt page is
// measured the same way in the same run. Besides the screens: the Bluetooth-audio card alone, the
// device services made after the first paint, the first and the second Send of the report (to a
// local port where nothing answers, so that only the app's own preparing counts) and 78 results
// recorded in a row. It runs twice: with no services (a private D-Bus without any, no PulseAudio
// server) and with the test fixtures' services answering late (python-dbusmock services that
// answer after 1 s, BlueZ from its template answering after 3 s, a PulseAudio server with a null
// sink). Goal: at most 100 ms blocked and no gap over 100 ms. Each screen is made three times; the
// first, cold making is shown beside the median, since a loaded machine stalls now and then on its
// own (the plain page shows how much) but the operator meets the cold one. The last line names the
// worst case and its figure. Words given name the cases to measure.
//
//   xvfb-run -a build/release/bench/stall-probe [WORD...]     (e.g. report checklist panic)

#include "BenchStats.h"
#include "PanicReportFiles.h"
#include "app/AppScreens.h"
#include "app/ChecklistView.h"
#include "app/RootView.h"
#include "app/ScreenRegistry.h"
#include "components/FullScreenButton.h"
#include "connectivity/BluetoothAudioCard.h"
#include "panic/PanicAnalysisView.h"
#include "panic/PanicFile.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxPlatform.h"
#include "report/SendResults.h"
#include "results/Catalogue.h"
#include "results/Environment.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"
#include "support/DBusTestBus.h"
#include "support/FakeFileDialogs.h"
#include "support/PulseAudioTestServer.h"
#include "ui/LazyGroupedList.h"
#include "ui/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

using velk::bench::number;

constexpr int openForMs = 3000;
constexpr int rounds = 3;
constexpr double goalMs = 100;
const QString worstMark = QStringLiteral("worst\t");

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Notes the longest time between two of its 1 ms ticks: how long the GUI thread did not answer.
class Heartbeat : public QObject {
public:
    Heartbeat() {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_beats;
        });
        m_timer.start();
        restart();
    }

    // From now on; the first gap starts now.
    void restart() {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    double longestMs() const { return std::max(m_longest, m_clock.nsecsElapsed() - m_last) / 1e6; }
    qint64 beats() const { return m_beats; }
    double nowMs() const { return m_clock.nsecsElapsed() / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_beats = 0;
};

// Serves the event loop until `done` holds or the time is up.
bool serveUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void serveFor(int ms) {
    const QDeadlineTimer deadline(ms);
    serveUntil([&deadline] { return deadline.hasExpired(); }, ms + 1000);
}

// Notes when a widget or any widget inside it is painted (a widget covered by its children gets
// no paint event of its own).
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, const Heartbeat& heartbeat)
        : m_widget(widget)
        , m_heartbeat(heartbeat) {
        qApp->installEventFilter(this);
    }

    // Waits for the next paint from now on.
    void rearm() { m_painted = false; }
    // Painted, and the GUI thread answered again since.
    bool shown() const { return m_painted && m_heartbeat.beats() > m_beatsAtPaint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted && m_widget && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == m_widget || m_widget->isAncestorOf(widget)) {
                m_painted = true;
                m_beatsAtPaint = m_heartbeat.beats();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    const Heartbeat& m_heartbeat;
    bool m_painted = false;
    qint64 m_beatsAtPaint = 0;
};

struct Figure {
    QString screen;
    double blockedMs = 0;
    double gapMs = 0;
    QString note = {};
    // The first making's blocked time; negative where there is only one making.
    double coldMs = -1;

    double worst() const { return std::max({blockedMs, gapMs, coldMs}); }
};

QString rss() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    QString resident, peak;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto megabytes = [&line] {
            return number(line.simplified().split(' ').value(1).toDouble() / 1024, 0) + QStringLiteral(" MB");
        };
        if (line.startsWith("VmRSS:"))
            resident = megabytes();
        else if (line.startsWith("VmHWM:"))
            peak = megabytes();
    }
    return QStringLiteral("RSS ") + resident + QStringLiteral(", peak ") + peak;
}

// One run of the measures, in a process whose buses and sound server the caller chose.
class Probe {
public:
    Probe(velk::Environment& env, velk::FakeFileDialogs& dialogs, velk::RootView& window)
        : m_env(env)
        , m_dialogs(dialogs)
        , m_window(window) {}

    // Makes the page and pushes it: blocked until it is painted (the median of three makings),
    // then, the last time, 3 s open; each time popped.
    Figure page(const QString& name, const std::function<velk::Page*()>& make,
                const std::function<void(velk::Page*)>& whileOpen = {}) {
        Figure figure{name};
        std::vector<double> blocked;
        for (int round = 0; round < rounds; ++round) {
            m_heartbeat.restart();
            velk::Page* page = make();
            const PaintWatch watch(page, m_heartbeat);
            m_window.push(page);
            shown(figure, watch);
            blocked.push_back(figure.blockedMs);
            if (round == rounds - 1) {
                figure.gapMs = openFor(page);
                if (whileOpen)
                    whileOpen(page);
            } else {
                serveFor(300);
            }
            m_window.pop();
            serveFor(300);
        }
        figure.blockedMs = velk::bench::median(blocked);
        figure.coldMs = blocked.front();
        return figure;
    }

    // Every full-screen test that `page` offers, opened from its button and closed after 3 s.
    QList<Figure> fullScreenTests(velk::Page* page) {
        QList<Figure> figures;
        for (velk::FullScreenButton* button : page->findChildren<velk::FullScreenButton*>()) {
            const QString name = page->title() + QStringLiteral(" > ") + button->text();
            if (!button->isEnabled() || m_seen.contains(name))
                continue;
            m_seen.insert(name);
            Figure figure{name};
            m_heartbeat.restart();
            button->click();
            if (!button->cover()) {
                figure.note = QStringLiteral("did not open");
                figures.append(figure);
                continue;
            }
            const PaintWatch watch(button->cover()->content(), m_heartbeat);
            shown(figure, watch);
            m_heartbeat.restart();
            serveFor(openForMs);
            figure.gapMs = m_heartbeat.longestMs();
            if (button->cover())
                button->cover()->dismiss();
            serveFor(300);
            figures.append(figure);
        }
        return figures;
    }

    // The panic screen made, then `paths` picked: blocked until the analysis is shown.
    Figure panicImport(const QString& name, const QStringList& paths) {
        Figure figure{name};
        auto* view = static_cast<velk::PanicAnalysisView*>(velk::makeAppScreen(velk::ScreenId::Panic, m_env));
        m_window.push(view);
        serveFor(300);
        bool imported = false;
        QObject::connect(view, &velk::PanicAnalysisView::imported, view, [&imported] { imported = true; });
        m_dialogs.filesAnswer = paths;
        PaintWatch watch(view, m_heartbeat);
        m_heartbeat.restart();
        const double start = m_heartbeat.nowMs();
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Open report file(s)…"))
                button->click();
        if (!serveUntil([&imported] { return imported; }, 10 * 60'000))
            figure.note = QStringLiteral("not read in 10 min; ");
        const double results = m_heartbeat.nowMs() - start;
        watch.rearm();
        view->list()->viewport()->update();
        shown(figure, watch);
        figure.gapMs = openFor(view);
        figure.note += QStringLiteral("shown after ") + number(results / 1000, 2) + QStringLiteral(" s; ") +
                       QString::number(view->state().opened()) + QStringLiteral(" opened; ") + rss();
        m_window.pop();
        serveFor(300);
        return figure;
    }

    // The report screen's "Send results now" pressed twice: blocked until each send has ended.
    QList<Figure> sends() {
        QList<Figure> figures;
        velk::Page* view = velk::makeAppScreen(velk::ScreenId::Report, m_env);
        m_window.push(view);
        serveFor(300);
        QAbstractButton* send = nullptr;
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Send results now"))
                send = button;
        bool ended = false;
        QObject::connect(&velk::resultSends(m_env), &velk::ResultSends::finished, view,
                         [&ended] { ended = true; });
        for (const QString& name : {QStringLiteral("first Send"), QStringLiteral("second Send")}) {
            Figure figure{name};
            if (!send || !send->isEnabled()) {
                figure.note = QStringLiteral("no Send button to press");
                figures.append(figure);
                continue;
            }
            ended = false;
            m_heartbeat.restart();
            send->click();
            if (!serveUntil([&ended] { return ended; }, 60'000))
                figure.note = QStringLiteral("not ended in 60 s");
            figure.blockedMs = m_heartbeat.longestMs();
            serveFor(300);
            figures.append(figure);
        }
        m_window.pop();
        serveFor(300);
        return figures;
    }

    // `count` results recorded one after the other in one go, each saved, as the shown screen
    // follows them.
    Figure recordInARow(const QString& name, int count) {
        Figure figure{name};
        const QList<velk::QTest>& tests = velk::catalogue();
        m_heartbeat.restart();
        for (int i = 0; i < count && i < tests.size(); ++i)
            m_env.store.record(tests[i].id, velk::TestStatus::pass, QStringLiteral("recorded in a row"));
        serveFor(300);
        figure.blockedMs = m_heartbeat.longestMs();
        return figure;
    }

private:
    // The longest gap until the watched widget was painted and the GUI thread answered again.
    void shown(Figure& figure, const PaintWatch& watch) {
        if (!serveUntil([&watch] { return watch.shown(); }, 60'000))
            figure.note = QStringLiteral("not painted in 60 s");
        figure.blockedMs = m_heartbeat.longestMs();
    }

    // The longest gap in 3 s, while the page's list is scrolled down a page every 100 ms.
    double openFor(velk::Page* page) {
        QAbstractScrollArea* list = page->findChild<QAbstractScrollArea*>();
        QTimer scroll;
        QObject::connect(&scroll, &QTimer::timeout, page, [list] {
            if (!list)
                return;
            QScrollBar* bar = list->verticalScrollBar();
            bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        });
        scroll.start(100);
        m_heartbeat.restart();
        serveFor(openForMs);
        return m_heartbeat.longestMs();
    }

    velk::Environment& m_env;
    velk::FakeFileDialogs& m_dialogs;
    velk::RootView& m_window;
    Heartbeat m_heartbeat;
    QSet<QString> m_seen;
};

void print(const Figure& figure) {
    const QString cold =
        figure.coldMs < 0 ? QStringLiteral("-") : number(figure.coldMs, 0) + QStringLiteral(" ms");
    out() << qSetFieldWidth(56) << Qt::left << figure.screen << qSetFieldWidth(0) << qSetFieldWidth(10)
          << Qt::right << cold << qSetFieldWidth(10) << (number(figure.blockedMs, 0) + QStringLiteral(" ms"))
          << qSetFieldWidth(12) << (number(figure.gapMs, 0) + QStringLiteral(" ms")) << qSetFieldWidth(0)
          << Qt::left << (figure.note.isEmpty() ? QString() : QStringLiteral("   ") + figure.note)
          << Qt::endl;
}

// A page with one label, made and shown like the app's screens.
velk::Page* plainPage() {
    auto* page = new velk::Page;
    page->setTitle(QStringLiteral("Plain"));
    auto* label = new QLabel(QStringLiteral("A plain Qt page"));
    page->setContent(label);
    return page;
}

// A third of the tests recorded, some of them failed or undecided, as in the middle of a check.
void recordSomeResults(velk::ResultStore& store) {
    const velk::TestStatus statuses[] = {velk::TestStatus::pass, velk::TestStatus::fail,
                                         velk::TestStatus::inconclusive};
    int recorded = 0;
    for (qsizetype i = 0; i < velk::catalogue().size(); i += 3)
        store.record(velk::catalogue()[i].id, statuses[recorded++ % 3],
                     QStringLiteral("recorded by the probe"));
}

struct ReportSets {
    QStringList small, large, crafted;
};

ReportSets reportSets(const QString& directory) {
    ReportSets sets;
    const QDir dir(directory);
    for (const QString& name : dir.entryList({QStringLiteral("*.ips")}, QDir::Files, QDir::Name)) {
        if (name.startsWith(QLatin1String("panic-small-")))
            sets.small.append(dir.filePath(name));
        else if (name.startsWith(QLatin1String("panic-large-")))
            sets.large.append(dir.filePath(name));
        else if (name.startsWith(QLatin1String("panic-crafted-")))
            sets.crafted.append(dir.filePath(name));
    }
    return sets;
}

void makeReports(const QDir& dir) {
    QRandomGenerator random(20240501);
    auto name = [](const char* kind, int i) {
        return QStringLiteral("panic-%1-%2.ips").arg(QLatin1String(kind)).arg(i, 4, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < 1000; ++i)
        velk::bench::writeFile(dir, name("small", i), velk::bench::smallReportFile(random, i));
    for (int i = 0; i < 4; ++i)
        velk::bench::writeFile(dir, name("large", i),
                               velk::bench::reportFile(random, 100 + i, velk::maxPanicFileSize,
                                                       i < 2 ? "panicString" : "string",
                                                       velk::bench::panicText(random, 100 + i)));
    for (int i = 0; i < 1000; ++i)
        velk::bench::writeFile(dir, name("crafted", i), velk::bench::craftedReportFile(random, i));
}

// The measures, in this process, of the screens whose names hold one of `words` (all when none).
// Prints one line per screen and then the worst one, marked.
int measure(int argc, char* argv[], const QString& services, const QString& reportDirectory,
            const QStringList& words) {
    // The saved results of this run live in a directory of its own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));

    QApplication app(argc, argv);
    velk::applyAppStyle(app);
    velk::Platform platform = velk::makeLinuxPlatform();
    velk::ResultStore store(platform);
    recordSomeResults(store);
    store.setPairingCode(QStringLiteral("PROBE1"));
    velk::FakeFileDialogs dialogs;
    velk::AppRuns runs;
    // Sends go to a local port where nothing listens: the app prepares the whole exchange (its
    // TLS configuration too) and the connection is refused at once.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 closedPort = closed.serverPort();
    closed.close();
    velk::NetworkClient network(QStringLiteral("https://127.0.0.1:") + QString::number(closedPort));
    velk::Environment env{store, platform, network, dialogs, runs, velk::makeAppScreen};
    velk::RootView window(env, std::nullopt);
    window.resize(390, 844);

    // The window's first paint, then 3 s in which the device module loads and its services are made.
    Heartbeat start;
    const PaintWatch firstPaint(&window, start);
    window.show();
    serveUntil([&firstPaint] { return firstPaint.shown(); }, 60'000);
    start.restart();
    serveFor(openForMs);
    const Figure deviceServices{QStringLiteral("device services made after the first paint"), 0,
                                start.longestMs()};

    out() << Qt::endl
          << "Services: " << services << "; platform " << QGuiApplication::platformName()
          << "; a third of the tests recorded" << Qt::endl;
    out() << qSetFieldWidth(56) << Qt::left << "screen" << qSetFieldWidth(10) << Qt::right << "cold"
          << qSetFieldWidth(10) << "blocked" << qSetFieldWidth(12) << "gap in 3 s" << qSetFieldWidth(0)
          << Qt::left << Qt::endl;
    Probe probe(env, dialogs, window);
    QList<Figure> figures;
    const auto note = [&figures](const Figure& figure) {
        print(figure);
        figures.append(figure);
    };
    const auto wanted = [&words](const QString& name) {
        return words.isEmpty() || std::any_of(words.begin(), words.end(), [&name](const QString& word) {
                   return name.contains(word, Qt::CaseInsensitive);
               });
    };
    const Figure plain = probe.page(QStringLiteral("plain Qt page"), plainPage);
    print(plain);
    if (wanted(deviceServices.screen))
        note(deviceServices);
    if (wanted(QStringLiteral("Bluetooth-audio card")))
        note(probe.page(QStringLiteral("Bluetooth-audio card"), [&env] {
            auto* page = new velk::Page;
            page->setTitle(QStringLiteral("Bluetooth audio"));
            page->setContent(
                new velk::BluetoothAudioCard(env, velk::QTest{72, QStringLiteral("Bluetooth audio pairing"),
                                                              QStringLiteral("Connectivity")}));
            return page;
        }));
    if (wanted(QStringLiteral("first Send")))
        for (const Figure& figure : probe.sends())
            note(figure);
    if (wanted(QStringLiteral("home checklist")))
        note(probe.page(QStringLiteral("home checklist"), [&env] { return new velk::ChecklistView(env); }));
    for (const velk::ScreenEntry& entry : velk::screenRegistry()) {
        if (!wanted(entry.title))
            continue;
        QList<Figure> fullScreen;
        note(probe.page(
            entry.title, [&] { return entry.make(env); },
            [&](velk::Page* page) { fullScreen = probe.fullScreenTests(page); }));
        for (const Figure& figure : std::as_const(fullScreen))
            note(figure);
    }
    const ReportSets sets = reportSets(reportDirectory);
    const struct {
        QString name;
        QStringList paths;
    } imports[] = {{QStringLiteral("panic analysis, 1000 small reports"), sets.small},
                   {QStringLiteral("panic analysis, 4 reports of 16 MiB"), sets.large},
                   {QStringLiteral("panic analysis, 1000 crafted reports"), sets.crafted}};
    for (const auto& import : imports)
        if (wanted(import.name))
            note(probe.panicImport(import.name, import.paths));
    const QString inARow = QStringLiteral("78 results recorded in a row");
    if (wanted(inARow))
        note(probe.recordInARow(inARow, 78));
    if (figures.isEmpty()) {
        out() << "No screen is named so" << Qt::endl;
        return 1;
    }

    const Figure worst =
        *std::max_element(figures.begin(), figures.end(),
                          [](const Figure& a, const Figure& b) { return a.worst() < b.worst(); });
    out() << worstMark << services << '\t' << worst.screen << '\t' << number(worst.worst(), 0) << '\t'
          << number(plain.worst(), 0) << Qt::endl;
    return 0;
}

// A bus whose services answer every call after a second: logind, ModemManager, fprintd and the
// screen saver; the sensor proxy from python-dbusmock's template.
void startLateServices(velk::test::DBusTestBus& bus) {
    const QString late = QStringLiteral("__import__('time').sleep(1); ");
    using velk::test::MockMethod;
    if (auto* login =
            bus.startMock(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"))) {
        const QString session = QStringLiteral("/org/freedesktop/login1/session/c1");
        login->addMethod(login->mainPath(), {},
                         {QStringLiteral("GetSession"), QStringLiteral("s"), QStringLiteral("o"),
                          late + QStringLiteral("ret = dbus.ObjectPath('") + session + QStringLiteral("')")});
        login->addObject(session, QStringLiteral("org.freedesktop.login1.Session"),
                         {{QStringLiteral("LockedHint"), false}},
                         {{QStringLiteral("SetBrightness"), QStringLiteral("ssu"), {}, late}});
    }
    if (auto* modems = bus.startMock(QStringLiteral("org.freedesktop.ModemManager1"),
                                     QStringLiteral("/org/freedesktop/ModemManager1"),
                                     QStringLiteral("org.freedesktop.ModemManager1")))
        modems->addMethod(modems->mainPath(), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                          {QStringLiteral("GetManagedObjects"),
                           {},
                           QStringLiteral("a{oa{sa{sv}}}"),
                           late + QStringLiteral("ret = {}")});
    if (auto* prints = bus.startMock(QStringLiteral("net.reactivated.Fprint"),
                                     QStringLiteral("/net/reactivated/Fprint/Manager"),
                                     QStringLiteral("net.reactivated.Fprint.Manager")))
        prints->addMethod(
            prints->mainPath(), {},
            {QStringLiteral("GetDevices"), {}, QStringLiteral("ao"), late + QStringLiteral("ret = []")});
    if (auto* saver = bus.startMock(QStringLiteral("org.freedesktop.ScreenSaver"),
                                    QStringLiteral("/org/freedesktop/ScreenSaver"),
                                    QStringLiteral("org.freedesktop.ScreenSaver"))) {
        saver->addMethod(
            saver->mainPath(), {},
            {QStringLiteral("Inhibit"), QStringLiteral("ss"), QStringLiteral("u"), late + "ret = 1"});
        saver->addMethod(saver->mainPath(), {}, {QStringLiteral("UnInhibit"), QStringLiteral("u"), {}, late});
    }
    // BlueZ with one adapter, slower still: its object list comes after 3 s.
    if (auto* bluez =
            bus.startTemplate(QStringLiteral("bluez5"), QStringLiteral("org.bluez"), QStringLiteral("/"))) {
        bluez->call(QStringLiteral("/"), QStringLiteral("org.bluez.Mock"), QStringLiteral("AddAdapter"),
                    {QStringLiteral("hci0"), QStringLiteral("stall-probe")});
        bluez->addMethod(
            QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
            {QStringLiteral("GetManagedObjects"),
             {},
             QStringLiteral("a{oa{sa{sv}}}"),
             QStringLiteral("__import__('time').sleep(3); ret = {dbus.ObjectPath(p): o.props for p, "
                            "o in objects.items() if p != '/'}")});
    }
    bus.startTemplate(QStringLiteral("iio-sensors-proxy"), QStringLiteral("net.hadess.SensorProxy"),
                      QStringLiteral("/net/hadess/SensorProxy"),
                      {{QStringLiteral("has_proximity"), true}, {QStringLiteral("has_accelerometer"), true}});
}

// Runs the measures in a child process with the given buses and sound server; passes its lines on
// and gives back its worst line.
QStringList runMeasures(const QString& program, const QString& services, const QString& reportDirectory,
                        const QString& busAddress, const QStringList& words) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, QStringList{QStringLiteral("--measure"), services, reportDirectory} + words);
    QStringList worst;
    while (child.state() != QProcess::NotRunning || child.canReadLine()) {
        if (!child.canReadLine() && !child.waitForReadyRead(1000))
            continue;
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).chopped(1);
            if (line.startsWith(worstMark))
                worst = line.mid(worstMark.size()).split(u'\t');
            else
                out() << line << Qt::endl;
        }
    }
    return worst;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 4 && QByteArray(argv[1]) == "--measure") {
        QStringList words;
        for (int i = 4; i < argc; ++i)
            words.append(QString::fromLocal8Bit(argv[i]));
        return measure(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), words);
    }

    QCoreApplication app(argc, argv);
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    QTemporaryDir reports;
    out() << "Generating 1000 small, 4 large and 1000 crafted panic reports in " << reports.path()
          << Qt::endl;
    makeReports(QDir(reports.path()));
    const QString program = QCoreApplication::applicationFilePath();

    QList<QStringList> worst;
    {
        velk::test::DBusTestBus bus;
        qputenv("PULSE_SERVER",
                QFile::encodeName(QStringLiteral("unix:") + reports.filePath(QStringLiteral("no-pulse"))));
        worst.append(runMeasures(program,
                                 QStringLiteral("none (a private D-Bus without services, no PulseAudio)"),
                                 reports.path(), bus.address(), words));
        qunsetenv("PULSE_SERVER");
    }
    {
        velk::test::DBusTestBus bus;
        startLateServices(bus);
        velk::test::PulseAudioTestServer pulse;
        worst.append(runMeasures(
            program,
            QStringLiteral("late (D-Bus services answering after 1 s, BlueZ after 3 s, a PulseAudio null "
                           "sink%1)")
                .arg(pulse.isValid() ? QString() : QStringLiteral(" that did not start")),
            reports.path(), bus.address(), words));
    }

    out() << Qt::endl;
    QStringList overall;
    for (const QStringList& run : std::as_const(worst)) {
        if (run.size() < 4)
            continue;
        out() << "With services " << run[0].section(u' ', 0, 0) << ": worst " << run[1] << " " << run[2]
              << " ms (plain Qt page " << run[3] << " ms)" << Qt::endl;
        if (overall.isEmpty() || run[2].toDouble() > overall[2].toDouble())
            overall = run;
    }
    if (overall.isEmpty()) {
        out() << "No figures: the measuring process failed" << Qt::endl;
        return 1;
    }
    out() << "Worst screen: " << overall[1] << ", " << overall[2] << " ms with services "
          << overall[0].section(u' ', 0, 0) << " (goal: at most " << goalMs << " ms; "
          << (overall[2].toDouble() <= goalMs ? "met" : "OVER") << ")" << Qt::endl;
    return 0;
}
