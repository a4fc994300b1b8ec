#pragma once

#include <QCoro/QCoroTask>
#include <QLatin1String>
#include <QMap>
#include <QString>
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

// What the telephony service reports about the device's cellular services at one reading.
struct TelephonyReading {
    // The subscriber's carrier name per service; none when the system gives no map.
    std::optional<ServiceMap> serviceSubscriberCellularProviders;
    // The radio access technology per registered service; none when the system gives no map.
    std::optional<ServiceMap> serviceCurrentRadioAccessTechnology;
    // Cellular plan provisioning: whether the device can hold an embedded SIM.
    bool supportsEmbeddedSIM = false;
};

// The device's cellular side. A device without a modem or a SIM reports no service.
class Telephony {
public:
    virtual ~Telephony() = default;

    // Asks the system once; a run reads once and answers every question from that reading.
    virtual QCoro::Task<TelephonyReading> read() = 0;
};

} // namespace velk
