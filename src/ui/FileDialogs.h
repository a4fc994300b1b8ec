#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace velk {

// The file dialogs the app needs, behind a seam: the real ones (QtFileDialogs) open
// non-blocking Qt file dialogs; tests use a fake that answers at once (tests/support).
// Both calls return at once. An answer arrives later, on the main thread, only while
// `presenter` still exists; Cancel calls nothing at all. Both start in the user's documents folder
// and offer the file types of `nameFilters` in their order ("PDF document (*.pdf)", ...).
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Where to save a copy of a file; `suggestedName` is offered as the file name.
    virtual void chooseSaveLocation(QWidget* presenter, const QString& suggestedName,
                                    const QStringList& nameFilters,
                                    std::function<void(const QString& path)> chosen) = 0;
    // One or more existing files, in the order the dialog gives them.
    virtual void chooseFiles(QWidget* presenter, const QStringList& nameFilters,
                             std::function<void(const QStringList& paths)> chosen) = 0;
};

// The dialogs on this machine: QFileDialog, opened window-modal with open() (no nested loop).
class QtFileDialogs : public FileDialogs {
public:
    void chooseSaveLocation(QWidget* presenter, const QString& suggestedName, const QStringList& nameFilters,
                            std::function<void(const QString& path)> chosen) override;
    void chooseFiles(QWidget* presenter, const QStringList& nameFilters,
                     std::function<void(const QStringList& paths)> chosen) override;
};

} // namespace velk
