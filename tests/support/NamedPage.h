#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk::test {

// A screen maker for tests of links and routing: an empty page that names the screen it stands
// for ("screen-N", N the screen's id).
inline Page* namedPage(ScreenId id, const Environment&) {
    auto* page = new Page;
    page->setObjectName(QStringLiteral("screen-%1").arg(int(id)));
    return page;
}

} // namespace velk::test
