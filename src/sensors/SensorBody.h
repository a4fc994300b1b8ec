#pragma once

#include "components/NotPresentLine.h"
#include "platform/SensorPresence.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace velk {

class Label;
class ResultStore;

// The content of a motion-sensor card: the live reading (or the not-present line) and whether
// real movement has been seen. A sensor the platform reports absent counts as exercised each time
// the body is shown, so that the operator can record N/A; a sensor not heard from yet is waited
// for. Movement already seen unlocks the card again when it is shown anew (after "Retest").
class SensorBody : public QWidget {
    Q_OBJECT

public:
    struct Reading {
        QString text;
        SensorPresence presence = SensorPresence::unknown;
        bool moved = false;
    };
    using ReadFunction = std::function<Reading()>;

    SensorBody(ResultStore& store, qint64 testId, ReadFunction read, QString hint, QWidget* parent = nullptr);

    // Shows the reading of this moment.
    void refresh();

    Label* textLabel() const { return m_text; }
    Label* captionLabel() const { return m_caption; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ResultStore& m_store;
    qint64 m_testId;
    ReadFunction m_read;
    QString m_hint;
    Label* m_text;
    Label* m_caption;
};

} // namespace velk
