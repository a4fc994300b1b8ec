#include "FakeTelephony.h"

namespace velk {

namespace {

class FakeNetworkInfo final : public TelephonyNetworkInfo {
public:
    explicit FakeNetworkInfo(FakeTelephony& owner)
        : m_owner(owner) {}

    std::optional<ServiceMap> serviceSubscriberCellularProviders() override { return m_owner.providers; }
    std::optional<ServiceMap> serviceCurrentRadioAccessTechnology() override {
        ++m_owner.technologyQuestions;
        return m_owner.technologies;
    }

private:
    FakeTelephony& m_owner;
};

} // namespace

std::unique_ptr<TelephonyNetworkInfo> FakeTelephony::makeNetworkInfo() {
    ++infoObjectsMade;
    return std::make_unique<FakeNetworkInfo>(*this);
}

} // namespace velk
