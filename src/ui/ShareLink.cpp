/*
 * A button that, when clicked with a file set, asks FileDialogs for a destination and hands it a
 * callback that copies the file there, then emits saved or failed. The copy goes through
 * QSaveFile, so an existing destination is replaced only when commit succeeds.
 */
#include "ShareLink.h"

#include "FileDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace velk {

ShareLink::ShareLink(const QString& title, FileDialogs& dialogs, QWidget* parent)
    : Button(QStringLiteral("square.and.arrow.up"), title, ButtonStyle::plain, parent)
    , m_dialogs(dialogs) {
    connect(this, &QAbstractButton::clicked, this, &ShareLink::share);
}

namespace {

// The type a copy is saved as: a PDF as a PDF; any other file with no type offered.
QStringList typeFilters(const QString& file) {
    // The suffix match ignores case, so report.PDF also gets the PDF filter.
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("PDF document (*.pdf)")};
    return {};
}

} // namespace

void ShareLink::setFile(const QString& path) {
    m_file = path;
}

void ShareLink::share() {
    if (m_file.isEmpty())
        return;
    // Captured by value, so the callback copies the file chosen at click time even if setFile runs
    // before it fires.
    const QString source = m_file;
    m_dialogs.chooseSaveLocation(this, QFileInfo(source).fileName(), typeFilters(source),
                                 [this, source](const QString& destination) {
                                     if (saveCopy(source, destination))
                                         emit saved(destination);
                                     else
                                         emit failed(destination);
                                 });
}

bool ShareLink::saveCopy(const QString& source, const QString& destination) {
    if (destination.isEmpty())
        return false;
    // canonicalFilePath is empty for a missing file, so a missing source and a new destination
    // also land here and return false.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
        return QFileInfo::exists(source);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Any early return below drops the QSaveFile uncommitted, which leaves an existing destination
    // untouched.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        // The file is read in chunks of 1 << 16 = 65536 bytes.
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

} // namespace velk
