#pragma once

#include "Button.h"

namespace velk {

class FileDialogs;

// Offers one file to the operator, as a share button does on a phone: here a tap asks where to
// save a copy (FileDialogs) and writes it there, replacing a file of that name whole or not at
// all. Plain style with the "square.and.arrow.up" symbol before its title. Cancel does nothing.
//     m_share = new ShareLink(QStringLiteral("Share / save the PDF"), env.fileDialogs);
//     m_share->setFile(pdfPath);   // with no file set a tap does nothing
class ShareLink : public Button {
    Q_OBJECT

public:
    ShareLink(const QString& title, FileDialogs& dialogs, QWidget* parent = nullptr);

    QString file() const { return m_file; }
    void setFile(const QString& path);

    // Writes a copy of `source` to `destination`; false when it could not (the old file stays).
    static bool saveCopy(const QString& source, const QString& destination);

signals:
    void saved(const QString& destination);
    void failed(const QString& destination);

private:
    void share();

    FileDialogs& m_dialogs;
    QString m_file;
};

} // namespace velk
