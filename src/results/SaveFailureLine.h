#pragma once

#include "ui/Label.h"

namespace velk {

class ResultStore;

// What the operator is told while the results cannot be saved.
QString saveFailureText(const QString& reason);

// The line, in red, that says the results could not be saved and why; shown only while the
// store's saves fail, gone once a save works again. It follows the store by itself. The store must
// outlive it.
class SaveFailureLine : public Label {
    Q_OBJECT

public:
    explicit SaveFailureLine(const ResultStore& store, QWidget* parent = nullptr);

private:
    void refresh();

    const ResultStore& m_store;
};

} // namespace velk
