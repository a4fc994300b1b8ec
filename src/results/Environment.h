#pragma once

#include "results/ScreenId.h"

#include <functional>
#include <memory>

namespace velk {

class AutoRunner;
class Page;
class FileDialogs;
class NetworkClient;
class ResultSends;
class ResultStore;
class ToneGenerator;
struct Platform;

// Runs the app keeps one of for its whole life, made on first use: every screen that shows such a
// run shows this one.
struct AppRuns {
    std::shared_ptr<AutoRunner> autoRunner;
    std::shared_ptr<ToneGenerator> sharedTone;
    std::shared_ptr<ResultSends> resultSends;
};

// What every screen and card is made with: the one store, the platform services, the submission
// client, the file dialogs, the app's runs and the way to other screens. A full-screen test gets a copy whose
// `dismissTest` closes it.
struct Environment {
    ResultStore& store;
    Platform& platform;
    NetworkClient& network;
    FileDialogs& fileDialogs;
    AppRuns& runs;
    // A new screen of the given kind, made with this environment; null when the app has none. The
    // app fills it at start-up, so that cards, rows and test screens never include the screens
    // they link to.
    std::function<Page*(ScreenId, const Environment&)> makeScreen;
    // Closes the presented full-screen test; does nothing anywhere else.
    std::function<void()> dismissTest = [] {};

    Page* screen(ScreenId id) const { return makeScreen ? makeScreen(id, *this) : nullptr; }
};

} // namespace velk
