#pragma once

#include <QLatin1String>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace velk {

// One entry per cellular service (one per active SIM line), keyed by the service's identifier, in
// the map's own order.
using ServiceMap = QMap<QString, QString>;

// Radio access technologies, as the telephony service names them.
inline constexpr QLatin1String CTRadioAccessTechnologyGPRS{"CTRadioAccessTechnologyGPRS"};
inline constexpr QLatin1String CTRadioAccessTechnologyEdge{"CTRadioAccessTechnologyEdge"};
inline constexpr QLatin1String CTRadioAccessTechnologyWCDMA{"CTRadioAccessTechnologyWCDMA"};
inline constexpr QLatin1String CTRadioAccessTechnologyHSDPA{"CTRadioAccessTechnologyHSDPA"};
inline constexpr QLatin1String CTRadioAccessTechnologyHSUPA{"CTRadioAccessTechnologyHSUPA"};
inline constexpr QLatin1String CTRadioAccessTechnologyCDMA1x{"CTRadioAccessTechnologyCDMA1x"};
inline constexpr QLatin1String CTRadioAccessTechnologyCDMAEVDORev0{"CTRadioAccessTechnologyCDMAEVDORev0"};
inline constexpr QLatin1String CTRadioAccessTechnologyCDMAEVDORevA{"CTRadioAccessTechnologyCDMAEVDORevA"};
inline constexpr QLatin1String CTRadioAccessTechnologyCDMAEVDORevB{"CTRadioAccessTechnologyCDMAEVDORevB"};
inline constexpr QLatin1String CTRadioAccessTechnologyLTE{"CTRadioAccessTechnologyLTE"};
inline constexpr QLatin1String CTRadioAccessTechnologyNRNSA{"CTRadioAccessTechnologyNRNSA"};
inline constexpr QLatin1String CTRadioAccessTechnologyNR{"CTRadioAccessTechnologyNR"};

// What the telephony service reports about the device's cellular services, asked afresh at
// each call.
class TelephonyNetworkInfo {
public:
    virtual ~TelephonyNetworkInfo() = default;

    // The subscriber's carrier name per service; none when the system gives no map.
    virtual std::optional<ServiceMap> serviceSubscriberCellularProviders() = 0;
    // The radio access technology per registered service; none when the system gives no map.
    virtual std::optional<ServiceMap> serviceCurrentRadioAccessTechnology() = 0;
};

// The device's cellular side. A device without a modem or a SIM reports no service.
class Telephony {
public:
    virtual ~Telephony() = default;

    virtual std::unique_ptr<TelephonyNetworkInfo> makeNetworkInfo() = 0;
    // Cellular plan provisioning: whether the device can hold an embedded SIM.
    virtual bool supportsEmbeddedSIM() = 0;
};

} // namespace velk
