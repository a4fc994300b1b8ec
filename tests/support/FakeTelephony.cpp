/*
 * Each read counts itself, then returns the three fields as one reading.
 */
#include "FakeTelephony.h"

namespace velk {

QCoro::Task<TelephonyReading> FakeTelephony::read() {
    ++reads;
    co_return TelephonyReading{providers, technologies, embeddedSim};
}

} // namespace velk
