#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

class CameraCountRow;

// The camera tests: a link to each lens, focus, torch and video test, then the automatic camera
// count, which records test 70 each time the screen is opened or come back to.
class CameraTestView : public Page {
    Q_OBJECT

public:
    explicit CameraTestView(const Environment& env, QWidget* parent = nullptr);

    CameraCountRow* countRow() const { return m_count; }

private:
    CameraCountRow* m_count = nullptr;
};

} // namespace velk
