#pragma once

#include "ui/FileDialogs.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace velk {

// File dialogs that a test answers: set the next answer (none means Cancel) before the screen
// asks. Like the real ones they answer later, from the event loop, and only while the presenter
// exists. Link velk_ui to use it.
class FakeFileDialogs : public FileDialogs {
public:
    std::optional<QString> saveAnswer;
    std::optional<QStringList> filesAnswer;
    int saveRequests = 0;
    int openRequests = 0;
    QString lastSuggestedName;
    QStringList lastNameFilters;

    void chooseSaveLocation(QWidget* presenter, const QString& suggestedName, const QStringList& nameFilters,
                            std::function<void(const QString& path)> chosen) override {
        ++saveRequests;
        lastSuggestedName = suggestedName;
        lastNameFilters = nameFilters;
        if (const std::optional<QString> answer = saveAnswer)
            QTimer::singleShot(0, presenter, [chosen = std::move(chosen), answer] { chosen(*answer); });
    }

    void chooseFiles(QWidget* presenter, const QStringList& nameFilters,
                     std::function<void(const QStringList& paths)> chosen) override {
        ++openRequests;
        lastNameFilters = nameFilters;
        if (const std::optional<QStringList> answer = filesAnswer)
            QTimer::singleShot(0, presenter, [chosen = std::move(chosen), answer] { chosen(*answer); });
    }
};

} // namespace velk
