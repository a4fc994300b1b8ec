// Runs the whole automatic sequence once on this machine's Linux platform and prints its progress
// sentences and the results it recorded, in the order recorded. Run it by hand; it judges nothing.
// The results go to a settings file of its own in a temporary directory, never to the app's.
//
//     build/default/bench/auto-run

#include "auto/AutoRunner.h"
#include "platform/Clock.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/storage/LinuxKeyValueStore.h"
#include "results/ResultStore.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir settingsDirectory;
    velk::Platform platform = velk::makeLinuxPlatform();
    platform.settings = std::make_unique<velk::LinuxKeyValueStore>(settingsDirectory.filePath("state.ini"));
    velk::ResultStore store(platform);

    QList<qint64> recorded;
    QObject::connect(&store, &velk::ResultStore::resultChanged, [&](qint64 id) { recorded.append(id); });
    const auto runner = velk::AutoRunner::create(platform);
    QObject::connect(runner.get(), &velk::AutoRunner::linesChanged, [&] {
        if (!runner->lines().isEmpty())
            out << "> " << runner->lines().last() << Qt::endl;
    });

    const qint64 started = platform.clock->nowMs();
    QCoro::waitFor(runner->runAll(store));
    const qint64 tookMs = platform.clock->nowMs() - started;

    out << '\n' << recorded.size() << " results in " << QString::number(tookMs / 1000.0, 'f', 1) << " s\n";
    for (const qint64 id : std::as_const(recorded)) {
        const velk::TestResult result = store.result(id).value_or(velk::TestResult{});
        out << id << ' ' << velk::rawValue(result.status) << " | " << result.value << " | "
            << result.observation << " | " << velk::rawValue(result.method) << '\n';
    }
    return recorded.size() == 31 ? 0 : 1;
}
