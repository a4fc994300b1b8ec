#pragma once

#include "results/Environment.h"

#include <QList>
#include <QString>
#include <functional>

namespace velk {

class Page;

// One screen of the app: its kind, the launch selector's name for it (empty: the selector does not
// open it), its title in the guided flow, the catalogue group whose home-checklist entry opens it
// (empty: none) and how it is made.
struct ScreenEntry {
    ScreenId id;
    QString selector;
    QString title;
    QString group;
    std::function<Page*(const Environment&)> make;
};

// Every screen of the app, each once. The screen factory, the launch selector, the guided steps
// and the home checklist all read it.
const QList<ScreenEntry>& screenRegistry();

const ScreenEntry& screenEntry(ScreenId id);

// The screen that the home checklist's entry of `group` opens; null for a group without one (its
// tests are shown as a plain inspection list).
const ScreenEntry* screenOfGroup(const QString& group);

} // namespace velk
