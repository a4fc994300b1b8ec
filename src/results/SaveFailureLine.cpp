#include "SaveFailureLine.h"

#include "ResultStore.h"
#include "platform/OutsideText.h"

namespace velk {

QString saveFailureText(const QString& reason) {
    return QStringLiteral("These results could not be saved: ") + shownText(reason) +
           QStringLiteral(". They are kept only until the app closes.");
}

SaveFailureLine::SaveFailureLine(const ResultStore& store, QWidget* parent)
    : Label(QString(), TextStyle::footnote, SystemColor::red, parent)
    , m_store(store) {
    setObjectName(QStringLiteral("saveFailure"));
    connect(&store, &ResultStore::saveFailureChanged, this, &SaveFailureLine::refresh);
    refresh();
}

void SaveFailureLine::refresh() {
    const std::optional<QString>& failure = m_store.saveFailure();
    setText(failure ? saveFailureText(*failure) : QString());
    // Shown with its row, never as a window of its own before it is in one.
    if (!failure)
        hide();
    else if (parentWidget())
        show();
}

} // namespace velk
