#pragma once

#include "CameraCount.h"

#include <QWidget>
#include <optional>

namespace velk {

class Label;
class ResultLine;
class ResultStore;
struct Environment;
struct Platform;

// The automatic camera count: the row of test 70 and the lenses found. Each time it comes on
// screen (not when its window is restored) it counts the lenses afresh and records test 70 with
// them; before the phone's cameras are known it counts nothing, and it counts and records when they
// become known while it is shown.
class CameraCountRow : public QWidget {
    Q_OBJECT

public:
    explicit CameraCountRow(const Environment& env, QWidget* parent = nullptr);

    ResultLine* line() const { return m_line; }
    Label* lensesLabel() const { return m_lenses; }

    // Counts the lenses, shows them and records test 70 (nothing while the cameras are unknown).
    void recordCameraCount();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Counts the lenses and shows them; none before the cameras are known.
    std::optional<CameraCount> showCount();

    ResultStore& m_store;
    Platform& m_platform;
    ResultLine* m_line;
    Label* m_lenses;
};

} // namespace velk
