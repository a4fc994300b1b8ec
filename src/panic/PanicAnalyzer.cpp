#include "PanicAnalyzer.h"

#include "PanicJson.h"
#include "PanicKB.h"
#include "platform/Graphemes.h"
#include "platform/OutsideText.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace velk::PanicAnalyzer {

namespace {

const QString missingSensorRow = QStringLiteral("missing_sensor");
const QString watchdogDaemonRow = QStringLiteral("watchdog_daemon");

// The first `count` user-perceived characters of `text`. Whether a boundary falls between two
// code units depends only on the text before it and the code unit right after it (an accent joins
// the letter before it). So printable ASCII is one character per code unit, which settles most
// cuts at once; otherwise only a window at the start of the text is segmented, widened until the
// cut lies well inside it, and a cut of a long file costs only what the cut needs.
QString firstCharacters(const QString& text, qsizetype count) {
    const qsizetype checked = std::min(text.size(), count + 1);
    bool printableAscii = true;
    for (qsizetype i = 0; i < checked && printableAscii; ++i)
        printableAscii = text[i].unicode() >= 0x20 && text[i].unicode() < 0x7f;
    if (printableAscii)
        return text.left(count);

    qsizetype window = count * 2 + 16;
    while (window < text.size()) {
        const QString head = graphemePrefix(text.left(window), count);
        // The window's own end is always a boundary, and its last code unit may be half a pair.
        if (head.size() < window - 1)
            return head;
        window *= 8;
    }
    return graphemePrefix(text, count);
}

using Members = QHash<QString, PanicJson::Member>;

QString stringOrEmpty(const Members& members, const QString& key) {
    const auto member = members.constFind(key);
    return member != members.cend() && member->type == PanicJson::Member::Type::string ? member->text
                                                                                       : QString();
}

// The bug type as text: a string unchanged, a number in plain decimal (210.0 and 2.1e2 give 210).
QString typeCode(const Members& header) {
    const auto member = header.constFind(QStringLiteral("bug_type"));
    if (member == header.cend())
        return {};
    if (member->type == PanicJson::Member::Type::number) {
        const double number = member->text.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    return member->text;
}

bool isSensorSeparator(QChar c) {
    return c == u' ' || c == u',' || c == u';' || c == u':' || c == u'\n' || c == u'\t';
}

bool isSensorQuote(QChar c) {
    return c == u'\'' || c == u'"' || c == u'[' || c == u']' || c == u'(' || c == u')';
}

QString sensorKey(const QString& token) {
    qsizetype begin = 0;
    qsizetype end = token.size();
    while (begin < end && isSensorQuote(token[begin]))
        ++begin;
    while (end > begin && isSensorQuote(token[end - 1]))
        --end;
    return token.mid(begin, end - begin).toLower();
}

QStringList sensorTokens(const QString& capture) {
    QStringList tokens;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= capture.size(); ++i) {
        if (i == capture.size() || isSensorSeparator(capture[i])) {
            if (i > start)
                tokens.append(capture.mid(start, i - start));
            start = i + 1;
        }
    }
    return tokens;
}

// Adds one sensor entry per token of a "missing_sensor" capture (while the report has room) and
// returns the detail of the match: the names of its own tokens.
QString addSensorEntries(PanicReport& report, const QString& capture, const PanicKB& kb) {
    QStringList names;
    for (const QString& token : sensorTokens(capture)) {
        names.append(token);
        if (report.sensors.size() >= maxSensorEntries)
            continue;
        const auto sensor = kb.sensors.constFind(sensorKey(token));
        if (sensor != kb.sensors.cend())
            report.sensors.append({token, sensor->part, sensor->confidence});
        else
            report.sensors.append({token,
                                   QStringLiteral("Sensor line '") + shownText(token) +
                                       QStringLiteral("' (not in the table): a flex cable or the board"),
                                   QStringLiteral("low")});
    }
    return names.join(QStringLiteral(", "));
}

// What the daemon table says of a daemon named by a watchdog panic. A name given in reverse-domain
// form (a vendor prefix before the daemon's own name) is looked up whole first, then by its last
// component.
QString daemonDescription(const PanicKB& kb, const QString& name) {
    const QString key = name.toLower();
    if (const auto whole = kb.daemons.constFind(key); whole != kb.daemons.cend())
        return *whole;
    const qsizetype dot = key.lastIndexOf(u'.');
    if (dot >= 0)
        if (const auto last = kb.daemons.constFind(key.mid(dot + 1)); last != kb.daemons.cend())
            return *last;
    return QStringLiteral("a system service");
}

QString captureOf(const QRegularExpressionMatch& match, bool hasGroup) {
    return hasGroup && match.hasCaptured(1) ? match.captured(1) : QString();
}

// The captures (group 1, or empty) of the first matches of one row, in order, scanning the panic
// text from `from` on.
QStringList rowCaptures(const PanicKB::Row& row, const QString& panicText, qsizetype from = 0,
                        QRegularExpression::MatchOptions options = QRegularExpression::NoMatchOption) {
    QStringList captures;
    if (!row.expression.isValid())
        return captures;
    const bool hasGroup = row.expression.captureCount() >= 1;
    auto matches = row.expression.globalMatch(panicText, from, QRegularExpression::NormalMatch, options);
    while (captures.size() < maxMatchesPerRow && matches.hasNext())
        captures.append(captureOf(matches.next(), hasGroup));
    return captures;
}

// The same, trying the row only at the places where its matches can begin (ascending). The first
// match at or after the end of the last one begins at one of them, so this finds what a scan finds.
QStringList rowCapturesAt(const PanicKB::Row& row, const QString& panicText, const QList<qsizetype>& places) {
    QStringList captures;
    if (!row.expression.isValid())
        return captures;
    const bool hasGroup = row.expression.captureCount() >= 1;
    qsizetype end = 0;
    for (const qsizetype place : places) {
        if (captures.size() >= maxMatchesPerRow)
            break;
        if (place < end)
            continue;
        const QRegularExpressionMatch match =
            row.expression.match(panicText, place, QRegularExpression::NormalMatch,
                                 QRegularExpression::AnchorAtOffsetMatchOption |
                                     QRegularExpression::DontCheckSubjectStringMatchOption);
        if (match.hasMatch()) {
            captures.append(captureOf(match, hasGroup));
            end = match.capturedEnd(0);
        }
    }
    return captures;
}

void matchRows(PanicReport& report, const QString& panicText, const PanicKB& kb) {
    const QList<QStringList> found = captures(kb, panicText);
    QSet<std::pair<QString, QString>> seen; // (row id, detail) of the findings made so far
    for (qsizetype index = 0; index < kb.rows.size(); ++index) {
        const PanicKB::Row& row = kb.rows[index];
        for (const QString& capture : found[index]) {
            QString detail;
            if (row.id == missingSensorRow)
                detail = addSensorEntries(report, capture, kb);
            else if (row.id == watchdogDaemonRow)
                detail = capture + QStringLiteral(": ") + daemonDescription(kb, capture);
            if (!seen.contains({row.id, detail})) {
                seen.insert({row.id, detail});
                report.findings.append({newPanicId(), row.id, row.area, row.kind, row.english, row.hindi,
                                        row.action, row.confidence, detail});
            }
        }
    }
}

template <typename KnowledgeBase>
PanicReport parseWith(const QString& name, const QString& text, KnowledgeBase knowledgeBase) {
    PanicReport report;
    report.id = newPanicId();
    report.name = name;

    const qsizetype lineFeed = text.indexOf(u'\n');
    const QStringView whole(text);
    const Members header = PanicJson::objectMembers(
        lineFeed < 0 ? whole : whole.left(lineFeed),
        {QLatin1StringView("bug_type"), QLatin1StringView("timestamp"), QLatin1StringView("os_version")});
    const Members body =
        lineFeed < 0 ? Members()
                     : PanicJson::objectMembers(whole.mid(lineFeed + 1), {QLatin1StringView("product"),
                                                                          QLatin1StringView("panicString")});

    report.when = firstCharacters(stringOrEmpty(header, QStringLiteral("timestamp")), 26);
    report.os = cappedText(stringOrEmpty(header, QStringLiteral("os_version")));
    report.product = cappedText(stringOrEmpty(body, QStringLiteral("product")));

    QString panicText = stringOrEmpty(body, QStringLiteral("panicString"));
    if (panicText.isEmpty() &&
        (text.contains(QLatin1String("panic(cpu")) || text.contains(QLatin1String("missing sensor")) ||
         text.contains(QLatin1String("Panic string"))))
        panicText = text;

    const QString type = typeCode(header);
    const bool isPanic = type == QLatin1String("210") || type == QLatin1String("110") ||
                         !panicText.isEmpty() || name.toLower().startsWith(QLatin1String("panic"));
    if (!isPanic)
        return report;
    report.isPanic = true;
    if (panicText.isEmpty())
        panicText = firstCharacters(text, 4000);

    if (const PanicKB* kb = knowledgeBase())
        matchRows(report, panicText, *kb);
    return report;
}

} // namespace

// One pass over the panic text finds where each row can begin; a row is then tried only there, or
// scanned when it can begin anywhere or at too many places. A long text has its rows scanned on
// the thread pool; the result is in row order either way.
QList<QStringList> captures(const PanicKB& kb, const QString& panicText) {
    constexpr qsizetype parallelFrom = 256 * 1024; // characters
    // Scanning a text costs about as much as trying a row at one place per thousand characters.
    const qsizetype placeLimit = 8 + panicText.size() / 1024;
    std::optional<QList<PanicRowStarts::Places>> places;
    if (kb.rowStarts.rowCount() == kb.rows.size())
        places = kb.rowStarts.find(panicText, placeLimit);

    const auto scan = [&](qsizetype index) {
        const PanicKB::Row& row = kb.rows[index];
        if (!places)
            return rowCaptures(row, panicText);
        // The text was found to be whole UTF-16 on the way.
        const PanicRowStarts::Places& at = (*places)[index];
        if (at.anywhere)
            return rowCaptures(row, panicText, 0, QRegularExpression::DontCheckSubjectStringMatchOption);
        if (at.offsets.isEmpty())
            return QStringList();
        if (at.many)
            return rowCaptures(row, panicText, at.offsets.first(),
                               QRegularExpression::DontCheckSubjectStringMatchOption);
        return rowCapturesAt(row, panicText, at.offsets);
    };
    QList<qsizetype> indexes(kb.rows.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    if (panicText.size() < parallelFrom) {
        QList<QStringList> result;
        result.reserve(kb.rows.size());
        for (const qsizetype index : indexes)
            result.append(scan(index));
        return result;
    }
    return QtConcurrent::blockingMapped<QList<QStringList>>(indexes, scan);
}

PanicReport parse(const QString& name, const QString& text) {
    return parseWith(name, text, [] { return PanicKB::shared(); });
}

PanicReport parse(const QString& name, const QString& text, const PanicKB* kb) {
    return parseWith(name, text, [kb] { return kb; });
}

QString findingLine(const PanicFinding& finding) {
    return QStringLiteral("[") + finding.kind + QStringLiteral(", ") + finding.confidence +
           QStringLiteral("] ") + finding.area + QStringLiteral(": ") + finding.english +
           QStringLiteral(" ") + shownText(finding.detail);
}

QString sensorLine(const PanicSensorEntry& entry) {
    return QStringLiteral("sensor ") + shownText(entry.name) + QStringLiteral(": ") + entry.part +
           QStringLiteral(" [") + entry.confidence + QStringLiteral("]");
}

} // namespace velk::PanicAnalyzer
