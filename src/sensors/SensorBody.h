#pragma once

#include "platform/SensorPresence.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace velk {

class AbsentPartLine;
class Label;
class ResultStore;

// The content of a sensor card: the live reading and, for a sensor that has a hint, whether real
// movement has been seen; for a sensor the platform reports absent, its absent line instead. A
// sensor not heard from yet is waited for. Movement already seen unlocks the card again when it
// is shown anew (after "Retest").
class SensorBody : public QWidget {
    Q_OBJECT

public:
    struct Reading {
        QString text;
        SensorPresence presence = SensorPresence::unknown;
        bool moved = false;
    };
    using ReadFunction = std::function<Reading()>;

    // Without a hint there is no caption, and the reading is all the body shows.
    SensorBody(ResultStore& store, qint64 testId, ReadFunction read, QString hint = {},
               QWidget* parent = nullptr);

    // Shows the reading of this moment.
    void refresh();

    Label* textLabel() const { return m_text; }
    Label* captionLabel() const { return m_caption; }
    AbsentPartLine* absentLine() const { return m_absent; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ResultStore& m_store;
    qint64 m_testId;
    ReadFunction m_read;
    QString m_hint;
    Label* m_text;
    Label* m_caption;
    AbsentPartLine* m_absent;
};

} // namespace velk
