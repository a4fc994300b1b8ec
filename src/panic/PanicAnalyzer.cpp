#include "PanicAnalyzer.h"

#include "PanicKB.h"
#include "platform/Graphemes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <utility>

namespace velk::PanicAnalyzer {

namespace {

const QString missingSensorRow = QStringLiteral("missing_sensor");
const QString watchdogDaemonRow = QStringLiteral("watchdog_daemon");

// The first `count` user-perceived characters of `text`. Only a window at the start of the text
// is segmented, widened until it holds the cut, so a cut of a long file costs what the cut needs.
// A boundary depends only on the characters up to it, so one found well inside the window is
// the same as in the whole text.
QString firstCharacters(const QString& text, qsizetype count) {
    qsizetype window = count * 2 + 16;
    while (window < text.size()) {
        const QString head = graphemePrefix(text.left(window), count);
        // The window's own end is always a boundary, and its last code unit may be half a pair.
        if (head.size() < window - 1)
            return head;
        window *= 2;
    }
    return graphemePrefix(text, count);
}

// One line of a report file parsed as a JSON object; anything else counts as an object without
// members.
QJsonObject jsonObject(QStringView part) {
    const QJsonDocument document = QJsonDocument::fromJson(part.toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

QString stringOrEmpty(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// The bug type as text: a string unchanged, a number in plain decimal.
QString typeCode(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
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
                                   QStringLiteral("Sensor line '") + token +
                                       QStringLiteral("' (not in the table): a flex cable or the board"),
                                   QStringLiteral("low")});
    }
    return names.join(QStringLiteral(", "));
}

void matchRows(PanicReport& report, const QString& panicText, const PanicKB& kb) {
    QSet<std::pair<QString, QString>> seen; // (row id, detail) of the findings made so far
    for (const PanicKB::Row& row : kb.rows) {
        if (!row.expression.isValid())
            continue;
        const bool hasGroup = row.expression.captureCount() >= 1;
        auto matches = row.expression.globalMatch(panicText);
        for (qsizetype looked = 0; looked < maxMatchesPerRow && matches.hasNext(); ++looked) {
            const QRegularExpressionMatch match = matches.next();
            const QString capture = hasGroup && match.hasCaptured(1) ? match.captured(1) : QString();
            QString detail;
            if (row.id == missingSensorRow)
                detail = addSensorEntries(report, capture, kb);
            else if (row.id == watchdogDaemonRow)
                detail = capture + QStringLiteral(": ") +
                         kb.daemons.value(capture.toLower(), QStringLiteral("a system service"));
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
    const QJsonObject header = jsonObject(lineFeed < 0 ? whole : whole.left(lineFeed));
    const QJsonObject body = lineFeed < 0 ? QJsonObject() : jsonObject(whole.mid(lineFeed + 1));

    report.when = firstCharacters(stringOrEmpty(header, QStringLiteral("timestamp")), 26);
    report.os = stringOrEmpty(header, QStringLiteral("os_version"));
    report.product = stringOrEmpty(body, QStringLiteral("product"));

    QString panicText = stringOrEmpty(body, QStringLiteral("panicString"));
    if (panicText.isEmpty() &&
        (text.contains(QLatin1String("panic(cpu")) || text.contains(QLatin1String("missing sensor")) ||
         text.contains(QLatin1String("Panic string"))))
        panicText = text;

    const QString type = typeCode(header.value(QStringLiteral("bug_type")));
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

PanicReport parse(const QString& name, const QString& text) {
    return parseWith(name, text, [] { return PanicKB::shared(); });
}

PanicReport parse(const QString& name, const QString& text, const PanicKB* kb) {
    return parseWith(name, text, [kb] { return kb; });
}

QString findingLine(const PanicFinding& finding) {
    return QStringLiteral("[") + finding.kind + QStringLiteral(", ") + finding.confidence +
           QStringLiteral("] ") + finding.area + QStringLiteral(": ") + finding.english +
           QStringLiteral(" ") + finding.detail;
}

QString sensorLine(const PanicSensorEntry& entry) {
    return QStringLiteral("sensor ") + entry.name + QStringLiteral(": ") + entry.part + QStringLiteral(" [") +
           entry.confidence + QStringLiteral("]");
}

} // namespace velk::PanicAnalyzer
