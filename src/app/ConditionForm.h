#pragma once

#include "results/TestResult.h"
#include "results/TestStatus.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace velk {

class ResultStore;

// The answers of the phone-condition form and what saving them records, without any widget.
// The answers stay here until `saveCondition` writes them to the store.
struct ConditionForm {
    // The fixed lists the form offers, in their order.
    static const QStringList& panels();
    static const QStringList& damageKinds();
    static const QStringList& severities();
    static const QStringList& lcdChoices();

    QMap<QString, QString> dmg; // damage kind by panel; none reads "No damage"
    QMap<QString, QString> sev; // severity by panel; none reads "minor"
    QString lcd = QStringLiteral("Unknown");
    QString partD = QStringLiteral("Not checked");
    QString partB = QStringLiteral("Not checked");
    bool saved = false;

    QString damage(const QString& panel) const;
    QString severity(const QString& panel) const;

    // Takes the store's answers over the current ones; the maps are not emptied first, and a later
    // item of the same panel wins.
    void loadFromStore(const ResultStore& store);
    // The defects to store: the damaged panels in panel order, then the battery item when the
    // battery part answer begins "Unknown".
    QList<CosmeticItem> items() const;
    // Writes the answers to the store and records tests 81 and 58; the display part answer may
    // change `lcd`. Sets `saved`.
    void saveCondition(ResultStore& store);
};

// The display verdict once the display part answer is applied, and the evidence behind it.
struct DisplayVerdict {
    QString lcd;
    QString evidence;

    friend bool operator==(const DisplayVerdict&, const DisplayVerdict&) = default;
};

// An answer beginning "Genuine" makes the display "Original", one beginning "Unknown" a copy;
// any other answer keeps the operator's `judgement`.
DisplayVerdict displayVerdict(const QString& partDisplay, const QString& judgement);
// Test 81's status for a display verdict: PASS, FAIL or INCONCLUSIVE.
TestStatus lcdStatus(const QString& lcd);
// Test 81's value: the verdict, with " (part: answer)" unless the answer is "Not checked".
QString lcdValue(const QString& lcd, const QString& partDisplay);
// Test 58's value: "3 defect(s) recorded".
QString defectsValue(qsizetype count);

} // namespace velk
