/*
 * Builds the single verdict over a set of parsed panic reports. diagnoseWith keeps only the
 * reports marked as panics and tallies their findings into signatures (row id plus detail),
 * counted in report order and finding order. It also gathers distinct parts and actions, picks a
 * kind by precedence and assembles five titled steps; with no panic it returns the two-step
 * noPanic verdict. The knowledge base is reached through a callable, so the two public diagnose
 * overloads differ only in where it comes from, and it is called only after panics were found.
 */
#include "PanicAnalyzer.h"
#include "PanicKB.h"
#include "platform/OutsideText.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace velk::PanicAnalyzer {

namespace {

// How many kernel panics Step 1 lists by name.
constexpr qsizetype listedPanics = 6;

// Texts in the order first added, each once.
class DistinctTexts {
public:
    // The set answers the membership test and the list keeps the order; a duplicate is dropped, so
    // a text keeps the position of its first appearance.
    void add(const QString& text) {
        if (!m_seen.contains(text)) {
            m_seen.insert(text);
            m_texts.append(text);
        }
    }
    const QStringList& texts() const { return m_texts; }
    bool isEmpty() const { return m_texts.isEmpty(); }

private:
    QSet<QString> m_seen;
    QStringList m_texts;
};

// One signature ("row id:detail") with its count and the row and detail that first gave it.
struct SignatureCount {
    // The row id is the key into firstOfRow when the report lines are built, so a signature's area
    // and explanation come from the first finding of its row, not of this detail.
    QString rowId;
    QString detail;
    int count = 0;
};

PanicStep step(const QString& title, QStringList lines) {
    return {newPanicId(), title, std::move(lines)};
}

PanicDiagnosis noPanic(qsizetype reportCount) {
    return {
        QStringLiteral("none"),
        QStringLiteral("No kernel panic in the file(s) you opened"),
        {step(QStringLiteral("Step 1: What was opened"),
              {QString::number(reportCount) + QStringLiteral(" file(s), none of them a kernel panic.")}),
         step(QStringLiteral("Step 2: What to do"),
              {QStringLiteral("Open the panic-full file itself (name starts with panic-full) from Analytics "
                              "Data, or read the phone on the PC.")})}};
}

// Any other kind, including the "unknown" that diagnoseWith produces, falls through to the last
// line.
QString kindExplanation(const QString& kind) {
    if (kind == QLatin1String("hardware"))
        return QStringLiteral("The signature names a physical part: HARDWARE unless a clean restore makes it "
                              "disappear.");
    if (kind == QLatin1String("software"))
        return QStringLiteral("A service hang or memory problem: SOFTWARE until proven otherwise.");
    if (kind == QLatin1String("undetermined"))
        return QStringLiteral("Could be either. Do the restore test to decide.");
    return QStringLiteral("Cannot tell from this file.");
}

template <typename KnowledgeBase>
PanicDiagnosis diagnoseWith(const QList<PanicReport>& reports, KnowledgeBase knowledgeBase) {
    // Pointers into `reports` stay valid because the list is const and outlives the call.
    QList<const PanicReport*> panics;
    for (const PanicReport& report : reports)
        if (report.isPanic)
            panics.append(&report);
    if (panics.isEmpty())
        return noPanic(reports.size());

    // Tally, in report order and finding order.
    QList<SignatureCount> signatures; // in the order first counted
    // Maps each signature text to its position in `signatures`; positions are valid only until the
    // stable sort below reorders the list.
    QHash<QString, qsizetype> signatureIndex;
    QHash<QString, const PanicFinding*> firstOfRow;
    QHash<QString, int> kindCounts;
    DistinctTexts parts;
    DistinctTexts actions;
    bool anyFinding = false;
    for (const PanicReport* report : panics) {
        for (const PanicFinding& finding : report->findings) {
            anyFinding = true;
            // For example, row "gpu" with detail "x" gives "gpu:x", and an empty detail gives
            // "gpu:", so findings with and without a detail are counted apart.
            const QString signature = finding.rowId + QLatin1Char(':') + finding.detail;
            const auto at = signatureIndex.constFind(signature);
            if (at == signatureIndex.cend()) {
                signatureIndex.insert(signature, signatures.size());
                signatures.append({finding.rowId, finding.detail, 1});
            } else {
                ++signatures[*at].count;
            }
            if (!firstOfRow.contains(finding.rowId))
                firstOfRow.insert(finding.rowId, &finding);
            ++kindCounts[finding.kind];
            // missing_sensor findings count as hardware but add no part; sensor entries add their
            // part below whatever the findings say.
            if (finding.kind == QLatin1String("hardware") && finding.rowId != QLatin1String("missing_sensor"))
                parts.add(finding.area);
            actions.add(finding.action);
        }
        for (const PanicSensorEntry& entry : report->sensors)
            parts.add(entry.part);
    }
    // Taken before sorting; with counts 1, 3 and 2 it is 3.
    int highestRepeat = 0;
    for (const SignatureCount& signature : signatures)
        highestRepeat = std::max(highestRepeat, signature.count);

    QString kind;
    QString headline;
    // Precedence: one hardware finding outweighs any number of others; software needs no "either"
    // finding beside it; any other finding gives undetermined, and only panics without findings
    // are unknown. The headline names at most the first three parts, so four parts show the first
    // three joined by "; ".
    if (kindCounts.value(QStringLiteral("hardware")) >= 1) {
        kind = QStringLiteral("hardware");
        headline = QStringLiteral("HARDWARE fault suspected: ") +
                   (parts.isEmpty() ? QStringLiteral("see the findings")
                                    : parts.texts()
                                          .first(std::min<qsizetype>(3, parts.texts().size()))
                                          .join(QStringLiteral("; ")));
    } else if (kindCounts.value(QStringLiteral("software")) >= 1 &&
               kindCounts.value(QStringLiteral("either")) == 0) {
        kind = QStringLiteral("software");
        headline = QStringLiteral("SOFTWARE cause suspected: restore iOS first");
    } else if (!signatures.isEmpty()) {
        kind = QStringLiteral("undetermined");
        headline = QStringLiteral("UNDETERMINED: restore iOS, then judge if it returns");
    } else {
        kind = QStringLiteral("unknown");
        headline =
            QStringLiteral("Kernel panic with no known pattern: keep the file and compare after the next "
                           "panic");
    }

    QStringList happened{QString::number(panics.size()) + QStringLiteral(" kernel panic report(s).")};
    // At most six panics are listed; with nine, the count line says 9 but only the first six get a
    // line.
    for (qsizetype i = 0; i < std::min(listedPanics, panics.size()); ++i) {
        const PanicReport& report = *panics[i];
        happened.append(shownText(report.name) + QStringLiteral("  ") + shownText(report.when) +
                        QStringLiteral("  ") + shownText(report.os) + QStringLiteral("  ") +
                        shownText(report.product));
    }

    // Most repeated first; equal counts stay in the order first counted.
    std::stable_sort(signatures.begin(), signatures.end(),
                     [](const SignatureCount& a, const SignatureCount& b) { return a.count > b.count; });
    QStringList says;
    for (const SignatureCount& signature : signatures) {
        // Never null: every signature's row id was put into firstOfRow during the tally.
        const PanicFinding* first = firstOfRow.value(signature.rowId);
        QString line = QString::number(signature.count) + QStringLiteral("x ") + first->area;
        if (!signature.detail.isEmpty())
            line += QStringLiteral(" (") + shownText(signature.detail) + QStringLiteral(")");
        says.append(line + QStringLiteral(": ") + first->english);
    }
    // Sensor lines come after all signature lines, report by report, and are not deduplicated as
    // parts are.
    for (const PanicReport* report : panics)
        for (const PanicSensorEntry& entry : report->sensors)
            says.append(QStringLiteral("sensor ") + shownText(entry.name) + QStringLiteral(" -> ") +
                        entry.part + QStringLiteral(" [") + entry.confidence + QStringLiteral("]"));
    // Reached only when the panics had neither findings nor sensor entries.
    if (says.isEmpty())
        says.append(QStringLiteral("No known pattern in the panic text."));

    QStringList why{kindExplanation(kind)};
    // A count of 3 gives "The same signature appeared 3 times".
    if (highestRepeat >= 2)
        why.append(QStringLiteral("The same signature appeared ") + QString::number(highestRepeat) +
                   QStringLiteral(" times: a repeating signature is much more likely hardware."));

    const QStringList checkFirst =
        anyFinding ? actions.texts() : QStringList{QStringLiteral("No specific part could be named.")};

    // A null knowledge base leaves Step 5 with no lines.
    const PanicKB* kb = knowledgeBase();
    return {kind,
            headline,
            {step(QStringLiteral("Step 1: What happened"), happened),
             step(QStringLiteral("Step 2: What the report says"), says),
             step(QStringLiteral("Step 3: Hardware or software?"), why),
             step(QStringLiteral("Step 4: Part to check first"), checkFirst),
             step(QStringLiteral("Step 5: Repair procedure"), kb ? kb->procedure : QStringList())}};
}

} // namespace

PanicDiagnosis diagnose(const QList<PanicReport>& reports) {
    // The shared knowledge base is fetched only when at least one report is a panic.
    return diagnoseWith(reports, [] { return PanicKB::shared(); });
}

PanicDiagnosis diagnose(const QList<PanicReport>& reports, const PanicKB* kb) {
    // The pointer is captured by value; null yields an empty Step 5.
    return diagnoseWith(reports, [kb] { return kb; });
}

} // namespace velk::PanicAnalyzer
