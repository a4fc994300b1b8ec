#pragma once

#include "platform/Telephony.h"

namespace velk {

// Cellular services a test sets: by default none at all (no maps), as on a phone without a SIM.
// Every network-information object reads the fields at each question and counts the questions.
class FakeTelephony final : public Telephony {
public:
    std::unique_ptr<TelephonyNetworkInfo> makeNetworkInfo() override;
    bool supportsEmbeddedSIM() override { return embeddedSim; }

    std::optional<ServiceMap> providers;
    std::optional<ServiceMap> technologies;
    bool embeddedSim = false;

    int infoObjectsMade = 0;
    int technologyQuestions = 0;
};

} // namespace velk
