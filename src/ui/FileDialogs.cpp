/*
 * Opens Qt file dialogs without blocking the caller. Each call builds a dialog on the presenter's
 * top-level window, starts it in the documents folder, shows it with open() and keeps it inside
 * the window. The dialog deletes itself when it closes. The answer reaches the callback through a
 * connection whose context is the presenter, so Qt drops the connection if the presenter is
 * destroyed first. Cancel emits no selection signal, so the callback does not run.
 */
#include "FileDialogs.h"

#include "WindowBounds.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace velk {

namespace {

// The user's documents folder, made when it is not there yet (a dialog pointed at a missing
// folder falls back to the working directory); the home folder when it cannot be made.
QString documentsFolder() {
    // writableLocation gives an empty string when no documents location is known; mkpath also
    // returns true when the folder already exists.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}

QFileDialog* makeDialog(QWidget* presenter, const QString& caption, const QStringList& nameFilters) {
    // The parent is the top-level window, not the presenter itself, so open() makes the dialog
    // modal to that whole window.
    auto* dialog = new QFileDialog(presenter->window(), caption);
    // The dialog frees itself once it is accepted or cancelled; nothing else keeps or deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setDirectory(documentsFolder());
    // With an empty list the dialog keeps its own default filter.
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    return dialog;
}

} // namespace

void QtFileDialogs::chooseSaveLocation(QWidget* presenter, const QString& suggestedName,
                                       const QStringList& nameFilters,
                                       std::function<void(const QString& path)> chosen) {
    QFileDialog* dialog = makeDialog(presenter, QStringLiteral("Save a copy"), nameFilters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    // The presenter is the context object, so the connection goes away with it. The lambda owns
    // the moved callback for as long as the dialog lives.
    QObject::connect(dialog, &QFileDialog::fileSelected, presenter,
                     [chosen = std::move(chosen)](const QString& path) { chosen(path); });
    dialog->open();
    // This is called after open(), once the dialog is shown with its real size.
    keepInsideWindow(*dialog, *presenter);
}

void QtFileDialogs::chooseFiles(QWidget* presenter, const QStringList& nameFilters,
                                std::function<void(const QStringList& paths)> chosen) {
    QFileDialog* dialog = makeDialog(presenter, QStringLiteral("Open files"), nameFilters);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Only files that exist, and several at once; filesSelected hands them all over in one list.
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QObject::connect(dialog, &QFileDialog::filesSelected, presenter,
                     [chosen = std::move(chosen)](const QStringList& paths) { chosen(paths); });
    dialog->open();
    keepInsideWindow(*dialog, *presenter);
}

} // namespace velk
