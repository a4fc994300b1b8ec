#pragma once

#include "platform/AudioRoutePicker.h"

namespace velk {

// A route picker a test scripts: the outputs it offers; it records the operator's choice.
class FakeAudioRoutePicker final : public AudioRoutePicker {
    Q_OBJECT

public:
    QList<Route> routes() const override { return offered; }
    QString chosen() const override { return chosenId; }
    void choose(const QString& id) override {
        for (const Route& route : offered) {
            if (route.id == id)
                chosenId = id;
        }
    }

    QList<Route> offered{{QStringLiteral("speaker"), QStringLiteral("Speaker")}};
    QString chosenId;
};

} // namespace velk
