/*
 * Holds the per-test results, the operator's and phone's particulars, and the exercised and absent
 * marks. Each setter goes through `update`, which sends the field's own signal, and then sends
 * `changed`; setters do not save. record, clear, resetAll and save write the state through the
 * platform's key-value store: a compact JSON document, plus the pairing code and both IMEIs as
 * separate texts. load runs from the constructor. It reads the saved state back leniently, so a
 * missing or wrongly typed value falls back to its default instead of failing the load.
 */
#include "ResultStore.h"

#include "Catalogue.h"
#include "Imei.h"
#include "platform/Clock.h"
#include "platform/Graphemes.h"
#include "platform/KeyValueStore.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>
#include <cmath>

namespace velk {

namespace {

// These defaults serve three paths: construction, resetAll, and load's fallback for a missing
// value.
const QString defaultLcd = QStringLiteral("Unknown");
const QString notChecked = QStringLiteral("Not checked");
// The limit handed to graphemePrefix for an observation when a result row of the document is
// built. The stored result keeps its text as recorded, so only what is saved and later reloaded
// goes through the limit.
constexpr qsizetype observationLimit = 120;

// A JSON number without a fractional part that fits in 64 bits; none for anything else.
std::optional<qint64> integerValue(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    // An integer that Qt kept as a 64-bit integer comes back as LongLong and is taken exactly,
    // never passing through a double.
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return number.toLongLong();
    const double d = number.toDouble();
    // The bounds are -2^63 and 2^63. Both are exact doubles, and 2^63 is one past qint64's
    // maximum, hence `>=`. Any double outside them would make the cast undefined. Examples: 1.5
    // fails the trunc test, and 1e19 fails the range test.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<QString> textValue(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolValue(const QJsonValue& value) {
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

// A list that holds only objects; none when the value is no list or holds anything else.
std::optional<QJsonArray> objectList(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray list = value.toArray();
    // A single non-object element rejects the whole list, so load reads an empty list rather than
    // part of one.
    for (const QJsonValue& element : list) {
        if (!element.isObject())
            return std::nullopt;
    }
    return list;
}

QJsonObject cosmeticObject(const CosmeticItem& item) {
    return {
        {QStringLiteral("panel"), item.panel},
        {QStringLiteral("category"), item.category},
        {QStringLiteral("severity"), item.severity},
        {QStringLiteral("note"), item.note},
    };
}

QJsonObject resultRow(const TestResult& result) {
    return {
        {QStringLiteral("test_id"), result.testId},
        {QStringLiteral("status"), rawValue(result.status)},
        {QStringLiteral("value"), result.value},
        {QStringLiteral("observation"), graphemePrefix(result.observation, observationLimit)},
        {QStringLiteral("method"), rawValue(result.method)},
        {QStringLiteral("ts"), result.ts},
    };
}

} // namespace

// The initializers set the defaults that load leaves in place when the saved document is missing
// or unreadable.
ResultStore::ResultStore(Platform& platform, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_lcd(defaultLcd)
    , m_partDisplay(notChecked)
    , m_partBattery(notChecked) {
    load();
}

std::optional<TestResult> ResultStore::result(qint64 testId) const {
    const auto it = m_results.constFind(testId);
    if (it == m_results.constEnd())
        return std::nullopt;
    return *it;
}

// Comparing first means an unchanged value sends no signal. Whether `changed` follows is up to the
// caller: setters send it per field, while resetAll sends it once at the end.
template <typename T> bool ResultStore::update(T& field, const T& value, void (ResultStore::*signal)()) {
    if (field == value)
        return false;
    field = value;
    emit(this->*signal)();
    return true;
}

// Like every setter below: the field signal, then `changed`, and no save. The value reaches disk
// with the next record, clear, resetAll or save.
void ResultStore::setOperatorName(const QString& name) {
    if (update(m_operatorName, name, &ResultStore::operatorNameChanged))
        emit changed();
}

void ResultStore::setShopId(const QString& shopId) {
    if (update(m_shopId, shopId, &ResultStore::shopIdChanged))
        emit changed();
}

void ResultStore::setCosmetic(const QList<CosmeticItem>& items) {
    if (update(m_cosmetic, items, &ResultStore::cosmeticChanged))
        emit changed();
}

void ResultStore::setLcd(const QString& lcd) {
    if (update(m_lcd, lcd, &ResultStore::lcdChanged))
        emit changed();
}

void ResultStore::setConditionDone(bool done) {
    if (update(m_conditionDone, done, &ResultStore::conditionDoneChanged))
        emit changed();
}

void ResultStore::setSubmitted(bool submitted) {
    if (update(m_submitted, submitted, &ResultStore::submittedChanged))
        emit changed();
}

void ResultStore::setPairingCode(const QString& code) {
    if (update(m_pairingCode, code, &ResultStore::pairingCodeChanged))
        emit changed();
}

void ResultStore::setPartDisplay(const QString& answer) {
    if (update(m_partDisplay, answer, &ResultStore::partDisplayChanged))
        emit changed();
}

void ResultStore::setPartBattery(const QString& answer) {
    if (update(m_partBattery, answer, &ResultStore::partBatteryChanged))
        emit changed();
}

void ResultStore::setImei1(const QString& imei) {
    if (update(m_imei1, imei, &ResultStore::imei1Changed))
        emit changed();
}

void ResultStore::setImei2(const QString& imei) {
    if (update(m_imei2, imei, &ResultStore::imei2Changed))
        emit changed();
}

// insert replaces any earlier result of the id. Both signals go out before the save, so listeners
// see the new result even when the save fails.
void ResultStore::record(qint64 testId, TestStatus status, const QString& value, const QString& observation,
                         TestMethod method) {
    const qint64 ts = m_platform.clock->nowMs();
    m_results.insert(testId, TestResult{testId, status, value, observation, method, ts});
    emit resultChanged(testId);
    emit changed();
    save();
}

// Example: markAbsent(5) gives test 5 both marks. markRan({5}) then drops it from m_ranForAbsence,
// so a later unmarkAbsent(5) keeps its exercised mark. Signals go out once for any number of newly
// added ids, and none when all ids were already marked.
void ResultStore::markRan(const QList<qint64>& testIds) {
    bool added = false;
    for (qint64 id : testIds) {
        // Exercised for real: the mark stays when an absence is taken back.
        m_ranForAbsence.remove(id);
        if (!m_ran.contains(id)) {
            m_ran.insert(id);
            added = true;
        }
    }
    if (added) {
        emit ranChanged();
        emit changed();
    }
}

void ResultStore::markAbsent(qint64 testId, const QString& line) {
    const auto it = m_absent.constFind(testId);
    // Marking the same line again is not a change and sends nothing.
    const bool lineChanged = it == m_absent.constEnd() || *it != line;
    m_absent.insert(testId, line);
    // The exercised mark is credited to the absence only when the test had not been exercised
    // already, so unmarkAbsent never takes back a real run.
    const bool ranAdded = !m_ran.contains(testId);
    if (ranAdded) {
        m_ran.insert(testId);
        m_ranForAbsence.insert(testId);
    }
    if (lineChanged)
        emit absentChanged(testId);
    if (ranAdded)
        emit ranChanged();
    if (lineChanged || ranAdded)
        emit changed();
}

void ResultStore::unmarkAbsent(qint64 testId) {
    if (!m_absent.remove(testId))
        return;
    // The short-circuit means m_ran loses the id only when the absence alone had put it there.
    const bool ranRemoved = m_ranForAbsence.remove(testId) && m_ran.remove(testId);
    emit absentChanged(testId);
    if (ranRemoved)
        emit ranChanged();
    emit changed();
}

std::optional<QString> ResultStore::absentLine(qint64 testId) const {
    const auto it = m_absent.constFind(testId);
    if (it == m_absent.constEnd())
        return std::nullopt;
    return *it;
}

// A signal goes out for each kind of thing actually removed, and `changed` only if something was.
// The save runs regardless.
void ResultStore::clear(qint64 testId) {
    const bool hadResult = m_results.remove(testId) > 0;
    const bool hadRun = m_ran.remove(testId);
    const bool hadAbsent = m_absent.remove(testId) > 0;
    m_ranForAbsence.remove(testId);
    if (hadResult)
        emit resultChanged(testId);
    if (hadAbsent)
        emit absentChanged(testId);
    if (hadRun)
        emit ranChanged();
    if (hadResult || hadRun || hadAbsent)
        emit changed();
    save();
}

std::optional<TestStatus> ResultStore::status(qint64 testId) const {
    const auto it = m_results.constFind(testId);
    if (it == m_results.constEnd())
        return std::nullopt;
    return it->status;
}

QString ResultStore::testName(qint64 testId) const {
    if (const QTest* test = catalogueTest(testId))
        return test->name;
    return QStringLiteral("Test ") + QString::number(testId);
}

// One resultsReset replaces a resultChanged per test. Each update sends its field's signal only
// when the field differed, but `changed` and the save always follow. The operator, shop and
// pairing code are left untouched.
void ResultStore::resetAll() {
    m_results.clear();
    m_ran.clear();
    m_absent.clear();
    m_ranForAbsence.clear();
    emit resultsReset();
    update(m_cosmetic, {}, &ResultStore::cosmeticChanged);
    update(m_lcd, defaultLcd, &ResultStore::lcdChanged);
    update(m_conditionDone, false, &ResultStore::conditionDoneChanged);
    update(m_submitted, false, &ResultStore::submittedChanged);
    update(m_partDisplay, notChecked, &ResultStore::partDisplayChanged);
    update(m_partBattery, notChecked, &ResultStore::partBatteryChanged);
    update(m_imei1, QString(), &ResultStore::imei1Changed);
    update(m_imei2, QString(), &ResultStore::imei2Changed);
    emit changed();
    save();
}

bool ResultStore::save() {
    // The document is saved without "code"; the pairing code goes in its own entry instead. The
    // IMEIs are stored separately as well, because payload blanks any IMEI that isValidIMEI
    // rejects.
    const QByteArray json = QJsonDocument(payload()).toJson(QJsonDocument::Compact);
    KeyValueStore& settings = *m_platform.settings;
    settings.setData(key, json);
    settings.setText(key + QStringLiteral(".code"), m_pairingCode);
    settings.setText(key + QStringLiteral(".imei1"), m_imei1);
    settings.setText(key + QStringLiteral(".imei2"), m_imei2);
    SaveOutcome outcome = settings.sync();
    const bool saved = bool(outcome);
    // saveFailureChanged fires only when the failure differs from the previous one. Repeats of the
    // same failure stay silent, and a success after a failure clears it.
    if (outcome.failure != m_saveFailure) {
        m_saveFailure = std::move(outcome.failure);
        emit saveFailureChanged();
    }
    return saved;
}

// cosmetic_ts is the time the document is built, not the time the cosmetic list was set. A missing
// app version is sent as "1.0".
QJsonObject ResultStore::payload(const std::optional<QString>& code) const {
    const SystemInfo& system = *m_platform.system;

    QJsonArray cosmetic;
    for (const CosmeticItem& item : m_cosmetic)
        cosmetic.append(cosmeticObject(item));

    // QMap keeps its keys in ascending order, which is the document's order of results.
    QJsonArray results;
    for (const TestResult& result : m_results)
        results.append(resultRow(result));

    QJsonObject document{
        {QStringLiteral("app"), QStringLiteral("velk-diag")},
        {QStringLiteral("platform"), QStringLiteral("ios")},
        {QStringLiteral("version"), system.appShortVersion().value_or(QStringLiteral("1.0"))},
        {QStringLiteral("operator"), m_operatorName},
        {QStringLiteral("shop_id"), m_shopId},
        {QStringLiteral("cosmetic"), cosmetic},
        {QStringLiteral("cosmetic_ts"), m_platform.clock->nowMs()},
        {QStringLiteral("lcd"), m_lcd},
        {QStringLiteral("condition_done"), m_conditionDone},
        {QStringLiteral("submitted"), m_submitted},
        {QStringLiteral("manufacturer"), QStringLiteral("Apple")},
        {QStringLiteral("model"), system.machineIdentifier()},
        {QStringLiteral("os"), system.systemVersion()},
        {QStringLiteral("parts_display"), m_partDisplay},
        {QStringLiteral("parts_battery"), m_partBattery},
        {QStringLiteral("imei1"), isValidIMEI(m_imei1) ? m_imei1 : QString()},
        {QStringLiteral("imei2"), isValidIMEI(m_imei2) ? m_imei2 : QString()},
        {QStringLiteral("results"), results},
    };
    if (code)
        document.insert(QStringLiteral("code"), *code);
    return document;
}

void ResultStore::load() {
    const KeyValueStore& settings = *m_platform.settings;
    // The pairing code is read before the document is checked, so it survives a missing or
    // unreadable document.
    m_pairingCode = settings.text(key + QStringLiteral(".code")).value_or(QString());

    const std::optional<QByteArray> data = settings.data(key);
    // Without data, or with data that is not a JSON object, every field keeps the constructor's
    // defaults.
    if (!data)
        return;
    const QJsonDocument parsed = QJsonDocument::fromJson(*data);
    if (!parsed.isObject())
        return;
    const QJsonObject document = parsed.object();

    m_operatorName = textValue(document.value(QStringLiteral("operator"))).value_or(QString());
    m_shopId = textValue(document.value(QStringLiteral("shop_id"))).value_or(QString());
    m_partDisplay = textValue(document.value(QStringLiteral("parts_display"))).value_or(notChecked);
    m_partBattery = textValue(document.value(QStringLiteral("parts_battery"))).value_or(notChecked);
    // The separate IMEI entries take precedence. The document's copy is used only when an entry is
    // absent, which is the one place an invalid typed IMEI would have been lost.
    m_imei1 = settings.text(key + QStringLiteral(".imei1"))
                  .value_or(textValue(document.value(QStringLiteral("imei1"))).value_or(QString()));
    m_imei2 = settings.text(key + QStringLiteral(".imei2"))
                  .value_or(textValue(document.value(QStringLiteral("imei2"))).value_or(QString()));
    m_lcd = textValue(document.value(QStringLiteral("lcd"))).value_or(defaultLcd);
    m_conditionDone = boolValue(document.value(QStringLiteral("condition_done"))).value_or(false);
    m_submitted = boolValue(document.value(QStringLiteral("submitted"))).value_or(false);

    for (const QJsonValue& element :
         objectList(document.value(QStringLiteral("cosmetic"))).value_or(QJsonArray())) {
        const QJsonObject item = element.toObject();
        // A missing severity is read as "minor"; other missing texts are read as empty.
        m_cosmetic.append(CosmeticItem{
            textValue(item.value(QStringLiteral("panel"))).value_or(QString()),
            textValue(item.value(QStringLiteral("category"))).value_or(QString()),
            textValue(item.value(QStringLiteral("severity"))).value_or(QStringLiteral("minor")),
            textValue(item.value(QStringLiteral("note"))).value_or(QString()),
        });
    }

    for (const QJsonValue& element :
         objectList(document.value(QStringLiteral("results"))).value_or(QJsonArray())) {
        const QJsonObject row = element.toObject();
        // A row without an integer id, or whose status text testStatusFromRaw does not accept, is
        // skipped rather than failing the load.
        const std::optional<qint64> testId = integerValue(row.value(QStringLiteral("test_id")));
        if (!testId)
            continue;
        const std::optional<TestStatus> status =
            testStatusFromRaw(textValue(row.value(QStringLiteral("status"))).value_or(QString()));
        if (!status)
            continue;
        // Only the exact text "apk-automated" gives automated. Anything else, including a missing
        // method, is read as operator-confirmed.
        const TestMethod method =
            textValue(row.value(QStringLiteral("method"))) == QStringLiteral("apk-automated")
                ? TestMethod::automated
                : TestMethod::operatorConfirmed;
        // A row without a usable ts is stamped with the load time.
        const qint64 ts = integerValue(row.value(QStringLiteral("ts"))).value_or(m_platform.clock->nowMs());
        // A later row with the same id replaces the earlier one.
        m_results.insert(*testId, TestResult{
                                      *testId,
                                      *status,
                                      textValue(row.value(QStringLiteral("value"))).value_or(QString()),
                                      textValue(row.value(QStringLiteral("observation"))).value_or(QString()),
                                      method,
                                      ts,
                                  });
    }
}

} // namespace velk
