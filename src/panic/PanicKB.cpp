/*
 * Builds the panic knowledge base from a JSON document: fromJson checks the four top-level members
 * and their types, decodes each row and sensor through the helpers below, and fails as a whole on
 * the first bad entry. Each row's regular expression is compiled and its match starts are read
 * while the row is decoded. The starts of all rows are then gathered, in row order, into one
 * PanicRowStarts. shared() loads the bundled resource once through loadShared and keeps the
 * result, or its absence, for the app's life.
 */
#include "PanicKB.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The resource lives in this static library; registering it by hand keeps the linker from
// dropping it.
static void registerPanicResources() {
    Q_INIT_RESOURCE(panic_kb);
}

namespace velk {

namespace {

// A required string member; none when it is missing or not a string (null included).
std::optional<QString> stringMember(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// All nine string fields must be present as strings or the row is rejected. A pattern that fails
// to compile still gives a row, with an invalid expression and no starts.
std::optional<PanicKB::Row> decodeRow(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    PanicKB::Row row;
    const std::pair<const char*, QString*> fields[] = {
        {"id", &row.id},
        {"regex", &row.regex},
        {"area", &row.area},
        {"severity", &row.severity},
        {"kind", &row.kind},
        {"english", &row.english},
        {"hindi", &row.hindi},
        {"action", &row.action},
        {"confidence", &row.confidence},
    };
    for (const auto& [key, field] : fields) {
        const auto text = stringMember(object, QLatin1String(key));
        if (!text)
            return std::nullopt;
        *field = *text;
    }
    row.expression = QRegularExpression(row.regex, QRegularExpression::CaseInsensitiveOption);
    // Optimisation and start reading run only for a valid pattern. An invalid row therefore keeps
    // an empty starts list, which PanicRowStarts marks as anywhere.
    if (row.expression.isValid()) {
        row.expression.optimize();
        row.starts = matchStarts(row.regex);
    }
    return row;
}

std::optional<PanicKB::Sensor> decodeSensor(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto part = stringMember(object, QStringLiteral("part"));
    const auto confidence = stringMember(object, QStringLiteral("confidence"));
    const auto note = stringMember(object, QStringLiteral("note"));
    if (!part || !confidence || !note)
        return std::nullopt;
    return PanicKB::Sensor{*part, *confidence, *note};
}

std::optional<PanicKB> loadShared() {
    // Registration comes before the open, since the resource path resolves only once the resource
    // is registered.
    registerPanicResources();
    QFile file(QStringLiteral(":/panic_kb.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return PanicKB::fromJson(file.readAll());
}

} // namespace

std::optional<PanicKB> PanicKB::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error and a top-level array both give none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();

    const QJsonValue rows = top.value(QStringLiteral("rows"));
    const QJsonValue sensors = top.value(QStringLiteral("sensors"));
    const QJsonValue daemons = top.value(QStringLiteral("daemons"));
    const QJsonValue procedure = top.value(QStringLiteral("procedure"));
    if (!rows.isArray() || !sensors.isObject() || !daemons.isObject() || !procedure.isArray())
        return std::nullopt;

    PanicKB kb;
    for (const QJsonValue& value : rows.toArray()) {
        auto row = decodeRow(value);
        if (!row)
            return std::nullopt;
        kb.rows.append(std::move(*row));
    }
    // Starts are gathered only after every row has decoded, so entry i of PanicRowStarts
    // corresponds to kb.rows[i].
    QList<QStringList> starts;
    for (const Row& row : kb.rows)
        starts.append(row.starts);
    kb.rowStarts = PanicRowStarts(starts);
    const QJsonObject sensorTable = sensors.toObject();
    for (auto it = sensorTable.begin(); it != sensorTable.end(); ++it) {
        auto sensor = decodeSensor(it.value());
        if (!sensor)
            return std::nullopt;
        kb.sensors.insert(it.key(), std::move(*sensor));
    }
    const QJsonObject daemonTable = daemons.toObject();
    for (auto it = daemonTable.begin(); it != daemonTable.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        kb.daemons.insert(it.key(), it.value().toString());
    }
    for (const QJsonValue& value : procedure.toArray()) {
        if (!value.isString())
            return std::nullopt;
        kb.procedure.append(value.toString());
    }
    return kb;
}

const PanicKB* PanicKB::shared() {
    // Initialised once, even if two first uses raced.
    static const std::optional<PanicKB> kb = loadShared();
    // An empty optional from a failed load is kept as well, so every later call returns null
    // without reading the resource again.
    return kb ? &*kb : nullptr;
}

} // namespace velk
