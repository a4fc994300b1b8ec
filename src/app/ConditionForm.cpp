/*
 * Holds the phone-condition form's choices, loads them from the result store and writes them back
 * as cosmetic items plus two recorded test results. Damage and severity live in per-panel maps
 * whose missing entries read as no damage and minor. Saving first derives the LCD verdict from the
 * display part history, then stores every field and records both tests.
 */
#include "ConditionForm.h"

#include "components/PartOptions.h"
#include "results/ResultStore.h"

namespace velk {

namespace {

const QString noDamage = QStringLiteral("No damage");
const QString defaultSeverity = QStringLiteral("minor");
const QString original = QStringLiteral("Original");
const QString copy = QStringLiteral("Copy / aftermarket");

// Test ids passed to store.record for the LCD and the cosmetic result.
constexpr qint64 lcdTest = 81;
constexpr qint64 cosmeticTest = 58;

} // namespace

const QStringList& ConditionForm::panels() {
    static const QStringList list{
        QStringLiteral("Display (front)"), QStringLiteral("Back panel"),  QStringLiteral("Frame: Left"),
        QStringLiteral("Frame: Right"),    QStringLiteral("Frame: Top"),  QStringLiteral("Frame: Bottom"),
        QStringLiteral("Corners"),         QStringLiteral("Camera lens"),
    };
    return list;
}

const QStringList& ConditionForm::damageKinds() {
    static const QStringList list{
        noDamage,
        QStringLiteral("Scratch: hairline"),
        QStringLiteral("Scratch: deep"),
        QStringLiteral("Dent"),
        QStringLiteral("Crack"),
        QStringLiteral("Chip"),
        QStringLiteral("Bend"),
        QStringLiteral("Discolouration"),
        QStringLiteral("Other"),
    };
    return list;
}

const QStringList& ConditionForm::severities() {
    static const QStringList list{defaultSeverity, QStringLiteral("moderate"), QStringLiteral("severe")};
    return list;
}

const QStringList& ConditionForm::lcdChoices() {
    static const QStringList list{original, copy, QStringLiteral("Unknown")};
    return list;
}

QString ConditionForm::damage(const QString& panel) const {
    return dmg.value(panel, noDamage);
}

QString ConditionForm::severity(const QString& panel) const {
    return sev.value(panel, defaultSeverity);
}

void ConditionForm::loadFromStore(const ResultStore& store) {
    lcd = store.lcd();
    partD = store.partDisplay();
    partB = store.partBattery();
    // Each stored item sets its panel's damage and severity; a later item for the same panel
    // replaces an earlier one.
    for (const CosmeticItem& item : store.cosmetic()) {
        dmg.insert(item.panel, item.category);
        sev.insert(item.panel, item.severity);
    }
    saved = store.conditionDone();
}

QList<CosmeticItem> ConditionForm::items() const {
    QList<CosmeticItem> list;
    for (const QString& panel : panels()) {
        const QString kind = damage(panel);
        // Items follow the panels() order and skip panels with no damage; a battery part starting
        // with "Unknown" adds one more, moderate item.
        if (kind != noDamage)
            list.append(CosmeticItem{panel, kind, severity(panel), QString()});
    }
    if (partB.startsWith(QStringLiteral("Unknown")))
        list.append(CosmeticItem{QStringLiteral("Battery part"),
                                 QStringLiteral("Non-genuine battery (Unknown Part)"),
                                 QStringLiteral("moderate"), QString()});
    return list;
}

void ConditionForm::saveCondition(ResultStore& store) {
    const QList<CosmeticItem> defects = items();
    // The verdict replaces the inspector's LCD choice when the part history is genuine or unknown,
    // and is kept in lcd so lcdStatus and lcdValue use it.
    const DisplayVerdict verdict = displayVerdict(partD, lcd);
    lcd = verdict.lcd;

    store.setCosmetic(defects);
    store.setPartDisplay(partD);
    store.setPartBattery(partB);
    store.setLcd(lcd);
    store.setConditionDone(true);

    store.record(lcdTest, lcdStatus(lcd), lcdValue(lcd, partD), verdict.evidence,
                 TestMethod::operatorConfirmed);
    // The cosmetic test always passes; its value counts the saved items, so two damaged panels
    // with a genuine battery give "2 defect(s) recorded".
    store.record(cosmeticTest, TestStatus::pass, defectsValue(store.cosmetic().size()),
                 QStringLiteral("phone condition filled in on the phone"), TestMethod::operatorConfirmed);
    saved = true;
}

// A display part starting with "Genuine" gives Original and one starting with "Unknown" gives the
// copy choice, each with the history as evidence; any other part keeps the inspector's judgement.
DisplayVerdict displayVerdict(const QString& partDisplay, const QString& judgement) {
    const QString history = QStringLiteral("iOS Parts and Service History: ");
    if (partDisplay.startsWith(QStringLiteral("Genuine")))
        return {original, history + partDisplay};
    if (partDisplay.startsWith(QStringLiteral("Unknown")))
        return {copy, history + QStringLiteral("Unknown Part")};
    return {judgement, QStringLiteral("declared by the inspector on the phone")};
}

// Original passes, copy fails, and "Unknown" or any other text is inconclusive.
TestStatus lcdStatus(const QString& lcd) {
    if (lcd == original)
        return TestStatus::pass;
    if (lcd == copy)
        return TestStatus::fail;
    return TestStatus::inconclusive;
}

// With the first part option the value is the bare LCD choice; any other part is appended, as in
// "Original (part: X)".
QString lcdValue(const QString& lcd, const QString& partDisplay) {
    if (partDisplay == partOptions().first())
        return lcd;
    return lcd + QStringLiteral(" (part: ") + partDisplay + QLatin1Char(')');
}

QString defectsValue(qsizetype count) {
    return QString::number(count) + QStringLiteral(" defect(s) recorded");
}

} // namespace velk
