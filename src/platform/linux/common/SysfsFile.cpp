#include "platform/linux/common/SysfsFile.h"

#include <QFile>

namespace velk {

std::optional<QString> readAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Attribute files are small; a read error (EIO, ENODATA from a sleeping sensor) gives nothing.
    const QByteArray content = file.read(4096);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(content).trimmed();
}

std::optional<qint64> readIntegerAttribute(const QString& path) {
    const std::optional<QString> text = readAttribute(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace velk
