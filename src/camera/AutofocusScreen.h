#pragma once

#include "results/Catalogue.h"
#include "ui/Page.h"

#include <QList>
#include <QPointF>

namespace velk {

class AbsentPartLine;
class CamHeader;
class CamLab;
class CameraBackend;
class Clock;
class Label;
class ResultStore;
class TestCard;
struct Environment;

// The autofocus test: each tap on the live picture focuses there, and 1.2 s later the focus lens
// position is read. The spread of the readings decides the line of advice; the second reading
// marks the test. Without the rear main camera the screen says so, marks the test and gives no
// advice.
class AutofocusScreen : public Page {
    Q_OBJECT

public:
    // A spread at least this large counts as a moving focus.
    static constexpr float movedThreshold = 0.05f;

    AutofocusScreen(const Environment& env, const QTest& test, QWidget* parent = nullptr);
    ~AutofocusScreen() override;

    // Focuses at `point` (a point of interest) and schedules the reading.
    void tapToFocus(QPointF point);

    CamLab& cam() const { return *m_cam; }
    const QList<float>& positions() const { return m_positions; }
    CamHeader* header() const { return m_header; }
    Label* readingsLabel() const { return m_readings; }
    Label* verdictLabel() const { return m_verdict; }
    AbsentPartLine* absentLine() const { return m_absent; }
    TestCard* card() const { return m_card; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void takeReading();
    void refresh();
    bool lensPositionUnknown() const;

    const QTest m_test;
    ResultStore& m_store;
    CameraBackend& m_backend;
    Clock& m_clock;
    CamLab* m_cam;
    QList<float> m_positions;

    CamHeader* m_header = nullptr;
    Label* m_readings = nullptr;
    Label* m_verdict = nullptr;
    AbsentPartLine* m_absent = nullptr;
    TestCard* m_card = nullptr;
};

} // namespace velk
