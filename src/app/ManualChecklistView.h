#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The plain inspection list of a group without a test screen of its own: one inspection card per
// catalogue test of the group, titled with the group's name.
class ManualChecklistView final : public Page {
    Q_OBJECT

public:
    ManualChecklistView(const Environment& env, const QString& group, QWidget* parent = nullptr);

    const QString& group() const { return m_group; }

private:
    QString m_group;
};

} // namespace velk
