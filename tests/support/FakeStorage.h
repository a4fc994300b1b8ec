#pragma once

#include "platform/Storage.h"

#include <QTemporaryDir>

namespace velk {

// A fresh temporary directory of its own, removed with the fake.
class FakeStorage final : public Storage {
public:
    QString temporaryDirectory() const override { return m_directory.path(); }

private:
    QTemporaryDir m_directory;
};

} // namespace velk
