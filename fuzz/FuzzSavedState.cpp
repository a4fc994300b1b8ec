// The saved state: the key-value file (its JSON form and the earlier INI form) and the result
// store's document in it. Loaded, saved and loaded again, both give the same values; a key is
// never held as data and as text at once.
//
// The first byte of an input chooses what the rest is: even, the whole key-value file; odd, the
// result store's document, put under its key in an empty file.
#include "FuzzCheck.h"
#include "platform/Clock.h"
#include "platform/Graphemes.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "platform/linux/storage/LinuxKeyValueStore.h"
#include "results/ResultStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <tuple>

namespace {

using namespace Qt::StringLiterals;

constexpr qsizetype maxSize = 64 * 1024;

std::unique_ptr<QTemporaryDir> directory;

class FixedClock final : public velk::Clock {
public:
    qint64 nowMs() const override { return 1'700'000'000'000; }
    QCoro::Task<> sleep(std::chrono::milliseconds) override { co_return; }
    void callAfter(std::chrono::milliseconds, QObject* context, std::function<void()> action) override {
        if (context)
            action();
    }
};

class FixedSystem final : public velk::SystemInfo {
public:
    QString machineIdentifier() const override { return u"iPhone14,2"_s; }
    QString model() const override { return u"iPhone"_s; }
    QString systemName() const override { return u"iOS"_s; }
    QString systemVersion() const override { return u"17.4"_s; }
    std::optional<QString> appShortVersion() const override { return u"1.0"_s; }
    quint64 physicalMemory() const override { return 0; }
    std::optional<velk::ThermalState> thermalState() const override { return velk::ThermalState::nominal; }
};

QString statePath() {
    return directory->filePath(u"state.ini"_s);
}

QByteArray fileContents() {
    QFile file(statePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys a key-value file names, read as either form would be.
QStringList keysIn(const QByteArray& contents) {
    QStringList keys;
    const QJsonDocument document = QJsonDocument::fromJson(contents);
    keys += document.object().value(u"data"_s).toObject().keys();
    keys += document.object().value(u"text"_s).toObject().keys();
    const QSettings settings(statePath(), QSettings::IniFormat);
    keys += settings.allKeys();
    const QString storeKey = velk::ResultStore::key;
    keys += {storeKey, storeKey + u".code"_s, storeKey + u".imei1"_s, storeKey + u".imei2"_s};
    return keys;
}

using Values = QList<std::pair<std::optional<QByteArray>, std::optional<QString>>>;

Values valuesOf(const velk::KeyValueStore& store, const QStringList& keys) {
    Values values;
    for (const QString& key : keys) {
        values.append({store.data(key), store.text(key)});
        FUZZ_CHECK(!values.last().first || !values.last().second);
    }
    return values;
}

velk::Platform platformWith(std::unique_ptr<velk::KeyValueStore> settings) {
    velk::Platform platform;
    platform.clock = std::make_unique<FixedClock>();
    platform.system = std::make_unique<FixedSystem>();
    platform.settings = std::move(settings);
    return platform;
}

// What a result store holds, with each observation cut as the store saves it.
auto stateOf(const velk::ResultStore& store) {
    QMap<qint64, velk::TestResult> results = store.results();
    for (velk::TestResult& result : results)
        result.observation = velk::graphemePrefix(result.observation, 120);
    return std::tuple(results, store.operatorName(), store.shopId(), store.cosmetic(), store.lcd(),
                      store.conditionDone(), store.submitted(), store.pairingCode(), store.partDisplay(),
                      store.partBattery(), store.imei1(), store.imei2());
}

void writeFile(QByteArrayView contents) {
    QFile file(statePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(contents.toByteArray()) != contents.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceQtMessages();
    directory = std::make_unique<QTemporaryDir>();
    return directory->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > size_t(maxSize))
        return 0;
    const QByteArrayView rest(data + 1, qsizetype(size - 1));
    QFile::remove(statePath());
    if (data[0] % 2 == 0) {
        writeFile(rest);
    } else {
        velk::LinuxKeyValueStore store(statePath());
        store.setData(velk::ResultStore::key, rest.toByteArray());
        FUZZ_CHECK(store.sync());
    }

    // The key-value store: loaded, saved, loaded again.
    const QStringList keys = keysIn(fileContents());
    auto first = std::make_unique<velk::LinuxKeyValueStore>(statePath());
    if (!first->isPersistent())
        return 0; // an unreadable file is never written over
    const Values loaded = valuesOf(*first, keys);
    FUZZ_CHECK(first->sync());
    const QByteArray saved = fileContents();
    auto second = std::make_unique<velk::LinuxKeyValueStore>(statePath());
    FUZZ_CHECK(second->isPersistent());
    FUZZ_CHECK(valuesOf(*second, keys) == loaded);
    FUZZ_CHECK(second->sync());
    FUZZ_CHECK(fileContents() == saved);

    // The result store on it: loaded, saved, loaded again.
    velk::Platform platform = platformWith(std::move(second));
    velk::ResultStore store(platform);
    const auto state = stateOf(store);
    FUZZ_CHECK(store.save());
    velk::Platform again = platformWith(std::make_unique<velk::LinuxKeyValueStore>(statePath()));
    FUZZ_CHECK(stateOf(velk::ResultStore(again)) == state);
    return 0;
}
