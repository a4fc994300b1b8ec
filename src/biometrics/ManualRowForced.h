#pragma once

#include "results/TestStatus.h"

#include <QWidget>

namespace velk {

class ResultStore;
struct Environment;

// A row that shows only a test's name and, each time it comes on screen, records a fixed verdict
// for that test (method `automated`) when the test has no result at all. A result of any kind,
// from any screen, is left alone.
class ManualRowForced : public QWidget {
    Q_OBJECT

public:
    ManualRowForced(const Environment& env, qint64 testId, const QString& name, TestStatus status,
                    const QString& observation, QWidget* parent = nullptr);

    qint64 testId() const { return m_testId; }
    QString name() const { return m_name; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ResultStore& m_store;
    qint64 m_testId;
    QString m_name;
    TestStatus m_status;
    QString m_observation;
};

} // namespace velk
