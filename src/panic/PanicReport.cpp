#include "PanicReport.h"

#include <QRandomGenerator>

namespace velk {

QUuid newPanicId() {
    // A version 4 UUID from the app's random generator: a crafted file may produce many findings,
    // and a system entropy read for each of them would be needlessly slow.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QUuid id(words[0], quint16(words[1] >> 16), quint16(words[1]), uchar(words[2] >> 24),
             uchar(words[2] >> 16), uchar(words[2] >> 8), uchar(words[2]), uchar(words[3] >> 24),
             uchar(words[3] >> 16), uchar(words[3] >> 8), uchar(words[3]));
    id.data3 = quint16((id.data3 & 0x0fff) | 0x4000);
    id.data4[0] = uchar((id.data4[0] & 0x3f) | 0x80);
    return id;
}

} // namespace velk
