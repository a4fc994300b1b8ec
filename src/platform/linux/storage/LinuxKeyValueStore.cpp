/*
 * Holds two maps, one of binary values and one of text values, loaded once from the store's file
 * in the constructor and written back whole by `sync`. The constructor first checks the directory
 * and the file, and any refusal it records makes `sync` return that reason instead of writing.
 * Loading tries the current JSON form and falls back to the INI reader, while `serialized` always
 * writes the JSON form. The setters keep each key in one map only.
 */
#include "platform/linux/storage/LinuxKeyValueStore.h"

#include "platform/PrivateFile.h"
#include "platform/linux/storage/PrivateDirectory.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace velk {

namespace {

// The file's form: {"format": 1, "data": {key: base64}, "text": {key: text}}.
const QString formatKey = QStringLiteral("format");
const QString dataKey = QStringLiteral("data");
const QString textKey = QStringLiteral("text");
constexpr int currentFormat = 1;

// Accepts only a JSON object whose format field equals 1. Anything else, including valid JSON of
// another format, gives none and is then handed to the INI reader.
std::optional<QJsonObject> currentForm(const QByteArray& contents) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(formatKey) != QJsonValue(currentFormat))
        return std::nullopt;
    return object;
}

} // namespace

LinuxKeyValueStore::LinuxKeyValueStore(const QString& filePath)
    : m_filePath(filePath) {
    const QString directory = QFileInfo(filePath).absolutePath();
    if (!ensurePrivateDirectory(directory)) {
        m_refusal = directory + QStringLiteral(" is not a folder of this user's alone");
        return;
    }
    const PrivateFileRead file = readPrivateFile(filePath);
    switch (file.outcome) {
    // With no file yet, the store starts empty and stays persistent, so the first sync creates the
    // file.
    case PrivateFileRead::Outcome::missing:
        break;
    case PrivateFileRead::Outcome::read:
        if (!load(file.contents))
            m_refusal = filePath + QStringLiteral(" could not be read");
        break;
    case PrivateFileRead::Outcome::refused:
        m_refusal = filePath + QStringLiteral(" is not a file of this user's");
        break;
    }
}

QString LinuxKeyValueStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/state.ini");
}

bool LinuxKeyValueStore::load(const QByteArray& contents) {
    if (const std::optional<QJsonObject> object = currentForm(contents)) {
        const QJsonObject data = object->value(dataKey).toObject();
        for (auto it = data.begin(); it != data.end(); ++it) {
            // Entries whose base64 does not decode cleanly are dropped one by one, and the rest of
            // the file still loads.
            const auto decoded = QByteArray::fromBase64Encoding(it->toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (decoded)
                m_data.insert(it.key(), *decoded);
        }
        // A key is held one way only: one the file names both ways is taken as data.
        const QJsonObject text = object->value(textKey).toObject();
        for (auto it = text.begin(); it != text.end(); ++it) {
            if (it->isString() && !m_data.contains(it.key()))
                m_text.insert(it.key(), it->toString());
        }
        return true;
    }
    return loadIni(contents);
}

// A file saved in the INI form that earlier versions wrote is read by the reader that wrote it. It
// reads only from a file, so the bytes already checked go to a private copy first; a copy that
// cannot be made leaves the file unread, and then it is not written over either.
bool LinuxKeyValueStore::loadIni(const QByteArray& contents) {
    // The copy sits in the store's own checked directory, and QTemporaryFile removes it when this
    // function returns.
    QTemporaryFile copy(QFileInfo(m_filePath).absolutePath() + QStringLiteral("/.earlier-XXXXXX.ini"));
    if (!copy.open() || copy.write(contents) != contents.size() || !copy.flush())
        return false;
    const QSettings settings(copy.fileName(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    // INI values stored as @ByteArray(...) come back as byte arrays and plain ones as strings.
    // Values of any other type are skipped.
    for (const QString& key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        if (value.typeId() == QMetaType::QByteArray)
            m_data.insert(key, value.toByteArray());
        else if (value.typeId() == QMetaType::QString)
            m_text.insert(key, value.toString());
    }
    return true;
}

QByteArray LinuxKeyValueStore::serialized() const {
    QJsonObject data;
    for (auto it = m_data.begin(); it != m_data.end(); ++it)
        data.insert(it.key(), QString::fromLatin1(it->toBase64()));
    QJsonObject text;
    for (auto it = m_text.begin(); it != m_text.end(); ++it)
        text.insert(it.key(), *it);
    const QJsonObject object{{formatKey, currentFormat}, {dataKey, data}, {textKey, text}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<QByteArray> LinuxKeyValueStore::data(const QString& key) const {
    const auto it = m_data.constFind(key);
    if (it == m_data.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> LinuxKeyValueStore::text(const QString& key) const {
    const auto it = m_text.constFind(key);
    if (it == m_text.constEnd())
        return std::nullopt;
    return *it;
}

void LinuxKeyValueStore::setData(const QString& key, const QByteArray& value) {
    // Removing the key from the other map keeps it in one map at a time, the same rule `load`
    // keeps.
    m_text.remove(key);
    m_data.insert(key, value);
}

void LinuxKeyValueStore::setText(const QString& key, const QString& value) {
    m_data.remove(key);
    m_text.insert(key, value);
}

SaveOutcome LinuxKeyValueStore::sync() {
    // A refused store never touches the file, and the reason set by the constructor is reported at
    // every sync.
    if (m_refusal)
        return {m_refusal};
    int error = 0;
    // The file is replaced in one step with the full serialized state. On failure, the error code
    // filled in is turned into a message.
    if (!replaceFileAtomically(m_filePath, serialized(), &error))
        return {qt_error_string(error)};
    return {};
}

} // namespace velk
