#pragma once

#include "TestResult.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <optional>

namespace velk {

struct Platform;

// The app's one model object: a verdict per test, the operator's and the phone's particulars, and
// the tests exercised since the app started. It stamps every verdict, saves its state under
// `key` and reloads it when it is created. Main thread only.
//
// Writing a field through its setter notifies and saves nothing; `record`, `clear`, `resetAll`
// and `save` save. Every change is signalled finely (one result, one field) and then by `changed`.
class ResultStore : public QObject {
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("velk.diag.state.v1");

    // A new store, loaded from the platform's saved state.
    explicit ResultStore(Platform& platform, QObject* parent = nullptr);

    const QMap<qint64, TestResult>& results() const { return m_results; }
    std::optional<TestResult> result(qint64 testId) const;
    const QString& operatorName() const { return m_operatorName; }
    const QString& shopId() const { return m_shopId; }
    const QList<CosmeticItem>& cosmetic() const { return m_cosmetic; }
    const QString& lcd() const { return m_lcd; }
    bool conditionDone() const { return m_conditionDone; }
    bool submitted() const { return m_submitted; }
    const QString& pairingCode() const { return m_pairingCode; }
    const QString& partDisplay() const { return m_partDisplay; }
    const QString& partBattery() const { return m_partBattery; }
    const QString& imei1() const { return m_imei1; }
    const QString& imei2() const { return m_imei2; }
    const QSet<qint64>& ran() const { return m_ran; }
    bool hasRun(qint64 testId) const { return m_ran.contains(testId); }

    void setOperatorName(const QString& name);
    void setShopId(const QString& shopId);
    void setCosmetic(const QList<CosmeticItem>& items);
    void setLcd(const QString& lcd);
    void setConditionDone(bool done);
    void setSubmitted(bool submitted);
    void setPairingCode(const QString& code);
    void setPartDisplay(const QString& answer);
    void setPartBattery(const QString& answer);
    void setImei1(const QString& imei);
    void setImei2(const QString& imei);

    // Stamps the time, replaces any earlier result of `testId` and saves.
    void record(qint64 testId, TestStatus status, const QString& value = {}, const QString& observation = {},
                TestMethod method = TestMethod::operatorConfirmed);
    // Marks tests as exercised in this run of the app; saves nothing.
    void markRan(const QList<qint64>& testIds);
    // Marks a test whose part the platform reports absent, with the line its card shows: the test
    // counts as exercised, and its card offers only N/A and FAIL, with that line as the value.
    // Kept in memory, like the exercised marks; saves nothing.
    void markAbsent(qint64 testId, const QString& line);
    // The part is there after all: takes the absent mark back, and the exercised mark with it
    // unless the test was also exercised for real (`markRan`).
    void unmarkAbsent(qint64 testId);
    // The absent line of a test marked absent; none otherwise.
    std::optional<QString> absentLine(qint64 testId) const;
    // Removes one result and its exercised and absent marks, then saves (also when there was
    // nothing to remove).
    void clear(qint64 testId);
    std::optional<TestStatus> status(qint64 testId) const;
    int doneCount() const { return int(m_results.size()); }
    // The catalogue name, or "Test " and the id for an id outside the catalogue.
    QString testName(qint64 testId) const;
    // Clears everything of the phone but the operator, the shop and the pairing code, then saves.
    void resetAll();
    // Gives false when the state could not be put on disk; it stays in memory all the same.
    bool save();
    // Why the latest save could not put the state on disk; none while saving works.
    const std::optional<QString>& saveFailure() const { return m_saveFailure; }
    // The submission document; "code" is set only when a code is given.
    QJsonObject payload(const std::optional<QString>& code = std::nullopt) const;

signals:
    void resultChanged(qint64 testId);
    void ranChanged();
    // A test was marked absent, its line changed, or its absent mark was taken back.
    void absentChanged(qint64 testId);
    // Every result and every exercised and absent mark were removed at once.
    void resultsReset();
    void operatorNameChanged();
    void shopIdChanged();
    void cosmeticChanged();
    void lcdChanged();
    void conditionDoneChanged();
    void submittedChanged();
    void pairingCodeChanged();
    void partDisplayChanged();
    void partBatteryChanged();
    void imei1Changed();
    void imei2Changed();
    // After any change of the store, once the particular signal has been sent.
    void changed();
    // A save failed after saves that worked (or for another reason than the one before), or
    // saving works again. Not a change of the store: `changed` does not follow.
    void saveFailureChanged();

private:
    void load();
    // Writes `value` and sends the field's own signal when it differs; says whether it did.
    template <typename T> bool update(T& field, const T& value, void (ResultStore::*signal)());

    Platform& m_platform;
    QMap<qint64, TestResult> m_results;
    QString m_operatorName;
    QString m_shopId;
    QList<CosmeticItem> m_cosmetic;
    QString m_lcd;
    bool m_conditionDone = false;
    bool m_submitted = false;
    QString m_pairingCode;
    QString m_partDisplay;
    QString m_partBattery;
    QString m_imei1;
    QString m_imei2;
    QSet<qint64> m_ran;
    // The absent lines by test, and the tests whose exercised mark only the absence gave.
    QHash<qint64, QString> m_absent;
    QSet<qint64> m_ranForAbsence;
    std::optional<QString> m_saveFailure;
};

} // namespace velk
