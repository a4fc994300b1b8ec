#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The storage and identity summary: the memory, storage and model results of the automatic run and
// the IMEI result, with the links to the screens that record them.
// It keeps nothing of the environment: its rows and links take what they need when they are made.
class StorageIdentityView : public Page {
    Q_OBJECT

public:
    explicit StorageIdentityView(const Environment& env, QWidget* parent = nullptr);
};

} // namespace velk
