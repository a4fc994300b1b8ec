/*
 * Turns typed and scanned text into IMEI numbers and keeps the store's IMEI fields and test 55 in
 * step with them. The text functions walk grapheme clusters, not code units, so a digit that
 * carries a combining mark is never read as a digit. `ImeiEntry` listens for changes to either
 * field and commits both at once, reducing them, recording or clearing the result and saving.
 * `handleScanned` only sets fields, so the commit runs through those change signals, and a guard
 * flag absorbs the signals that the commit's own writes raise.
 */
#include "ImeiEntry.h"

#include "platform/Graphemes.h"
#include "results/Imei.h"
#include "results/ResultStore.h"

#include <QRegularExpression>
#include <QVector>

namespace velk {

namespace {

constexpr qint64 imeiTestId = 55;
constexpr qsizetype imeiLength = 15;

// A character that is one ASCII digit, and nothing combined with it.
bool isAsciiDigit(const QString& character) {
    // A one-unit check rejects a digit with a combining mark, whose cluster is longer than one
    // unit.
    return character.size() == 1 && character.at(0) >= QLatin1Char('0') &&
           character.at(0) <= QLatin1Char('9');
}

bool isBlank(QChar c) {
    // A tab or any Unicode space separator counts as blank; line breaks are not in that category
    // and are not blank.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// A maximal run of digits and whether a single space or hyphen links it to the next run.
struct DigitRun {
    QString digits;
    bool joinedToNext = false;
};

QVector<DigitRun> digitRuns(const QString& text) {
    QVector<DigitRun> runs;
    QString current;
    // The characters since the last run ended; meaningful while no new run has started.
    QStringList gap;
    for (const QString& character : graphemes(text)) {
        if (isAsciiDigit(character)) {
            // The first digit after a gap decides whether the previous run joins this one: the gap
            // must be exactly one space or one hyphen. "35 209" and "35-209" join, while "35  209"
            // (two spaces) and "35/209" do not.
            if (current.isEmpty() && !runs.isEmpty())
                runs.last().joinedToNext = gap.size() == 1 && (gap.first() == QLatin1String(" ") ||
                                                               gap.first() == QLatin1String("-"));
            current += character;
            gap.clear();
        } else {
            if (!current.isEmpty()) {
                runs.append({current, false});
                current.clear();
            }
            // The gap keeps every non-digit cluster since the last run, so a gap of two characters
            // has two entries and breaks the join.
            gap.append(character);
        }
    }
    // A run that reaches the end of the text is added here, with no next run to join.
    if (!current.isEmpty())
        runs.append({current, false});
    return runs;
}

} // namespace

QString reduceIMEI(const QString& text) {
    QString digits;
    for (const QString& character : graphemes(text)) {
        // Digits after the fifteenth are ignored, so a 16-digit text keeps its first 15.
        if (digits.size() == imeiLength)
            break;
        if (isAsciiDigit(character))
            digits += character;
    }
    return digits;
}

QString maskIMEI(const QString& text) {
    const qsizetype count = graphemeCount(text);
    // Counting clusters keeps a short text with combined characters whole.
    if (count <= 4)
        return text;
    // `hidden` is the code-unit length of the first count minus four clusters, so the cut falls on
    // a cluster boundary. A 15-digit IMEI gives 11 asterisks and its last four digits.
    const qsizetype hidden = graphemePrefix(text, count - 4).size();
    return QString(count - 4, QLatin1Char('*')) + text.mid(hidden);
}

QStringList imeiCandidates(const QString& text) {
    QStringList found;
    const auto add = [&found](const QString& number) {
        if (isValidIMEI(number) && !found.contains(number))
            found.append(number);
    };

    // The lookarounds keep a 15-digit stretch inside a longer number from matching, so a 16-digit
    // run yields nothing here.
    static const QRegularExpression standalone(QStringLiteral("(?<![0-9])[0-9]{15}(?![0-9])"));
    for (auto it = standalone.globalMatch(text); it.hasNext();)
        add(it.next().captured());

    const QVector<DigitRun> runs = digitRuns(text);
    for (qsizetype first = 0; first < runs.size(); ++first) {
        if (runs[first].digits.size() < 2)
            continue;
        QString number = runs[first].digits;
        qsizetype last = first;
        // Runs are added while the chain holds and the number is short of 15. Groups of 2, 6, 6
        // and 1 digits make exactly 15 and are tried; groups of 8 and 8 overshoot to 16 and are
        // not.
        while (number.size() < imeiLength && runs[last].joinedToNext && last + 1 < runs.size())
            number += runs[++last].digits;
        if (number.size() == imeiLength)
            add(number);
    }
    return found;
}

ImeiValidity imeiValidity(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only the blanks `isBlank` accepts are stripped from either end; the characters in between
    // are kept for the validity check.
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    const QString trimmed = text.mid(begin, end - begin);
    // Empty or all-blank text reads as no entry, not as an invalid one.
    if (trimmed.isEmpty())
        return ImeiValidity::none;
    return isValidIMEI(trimmed) ? ImeiValidity::valid : ImeiValidity::invalid;
}

QString imeiResultValue(const QString& imei1, const QString& imei2) {
    QString value = QStringLiteral("IMEI ") + maskIMEI(imei1);
    // Only a marker for the second IMEI is appended, never its digits.
    if (isValidIMEI(imei2))
        value += QStringLiteral(" + IMEI 2");
    return value;
}

ImeiEntry::ImeiEntry(ResultStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store) {
    // Both fields lead to the same commit, which always handles both texts together.
    connect(&m_store, &ResultStore::imei1Changed, this, &ImeiEntry::commitIMEIs);
    connect(&m_store, &ResultStore::imei2Changed, this, &ImeiEntry::commitIMEIs);
}

void ImeiEntry::commitIMEIs() {
    // Writing the reduced texts back fires the change signals again; this pass covers them.
    if (m_committing)
        return;
    m_committing = true;
    // Both texts are reduced on every commit, so a change to either field also cleans the other.
    m_store.setImei1(reduceIMEI(m_store.imei1()));
    m_store.setImei2(reduceIMEI(m_store.imei2()));
    if (isValidIMEI(m_store.imei1())) {
        const QString value = imeiResultValue(m_store.imei1(), m_store.imei2());
        const std::optional<TestResult> earlier = m_store.result(imeiTestId);
        // A result is recorded only when none exists or its value differs, so a commit that
        // changes nothing leaves the stored result as it was.
        if (!earlier || earlier->value != value)
            m_store.record(imeiTestId, TestStatus::pass, value,
                           QStringLiteral("typed or scanned by the operator (iOS cannot read it)"),
                           TestMethod::operatorConfirmed);
    } else if (m_store.result(imeiTestId)) {
        // An invalid IMEI 1 removes a test 55 result recorded earlier, so a field that has been
        // emptied or broken leaves no passing result behind.
        m_store.clear(imeiTestId);
    }
    // The store is saved on every commit, whether or not the result changed.
    m_store.save();
    m_committing = false;
}

void ImeiEntry::handleScanned(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        // A candidate already held by either field is skipped, so scanning the same label twice
        // fills nothing new.
        if (candidate == m_store.imei1() || candidate == m_store.imei2())
            continue;
        if (isValidIMEI(m_store.imei1())) {
            if (isValidIMEI(m_store.imei2()))
                continue;
            m_store.setImei2(candidate);
            setScanNote(QStringLiteral("IMEI 2 captured: ") + maskIMEI(candidate));
        } else {
            m_store.setImei1(candidate);
            setScanNote(QStringLiteral("IMEI 1 captured: ") + maskIMEI(candidate));
        }
    }
}

void ImeiEntry::setScanNote(const QString& note) {
    // No signal when the note is the same text, so an unchanged capture does not repaint the scan
    // sheet.
    if (note == m_scanNote)
        return;
    m_scanNote = note;
    emit scanNoteChanged();
}

} // namespace velk
