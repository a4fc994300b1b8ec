#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace velk {

namespace {

QFileDialog* makeDialog(QWidget* presenter, const QString& caption) {
    auto* dialog = new QFileDialog(presenter->window(), caption);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return dialog;
}

} // namespace

void QtFileDialogs::chooseSaveLocation(QWidget* presenter, const QString& suggestedName,
                                       std::function<void(const QString& path)> chosen) {
    QFileDialog* dialog = makeDialog(presenter, QStringLiteral("Save a copy"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    QObject::connect(dialog, &QFileDialog::fileSelected, presenter,
                     [chosen = std::move(chosen)](const QString& path) { chosen(path); });
    dialog->open();
}

void QtFileDialogs::chooseFiles(QWidget* presenter, std::function<void(const QStringList& paths)> chosen) {
    QFileDialog* dialog = makeDialog(presenter, QStringLiteral("Open files"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QObject::connect(dialog, &QFileDialog::filesSelected, presenter,
                     [chosen = std::move(chosen)](const QStringList& paths) { chosen(paths); });
    dialog->open();
}

} // namespace velk
