#pragma once

#include <QStringList>

namespace velk {

// The five answers about where a part of the phone comes from, as the phone's own parts and
// service history names them, in the order the pickers offer them. The first, "Not checked",
// is the store's default; the display answers beginning "Genuine" or "Unknown" are evidence.
const QStringList& partOptions();

} // namespace velk
