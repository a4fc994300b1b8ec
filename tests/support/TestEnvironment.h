#pragma once

#include "FakeFileDialogs.h"
#include "FakePlatform.h"
#include "results/Environment.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"

#include <memory>

namespace velk {

// Everything a screen is made with, on the fake platform: a store, fake file dialogs and a
// submission client (the app's base URL unless a test gives one, e.g. for the local HTTPS server).
// `env.makeScreen` is empty; a test that follows links sets it.
class TestEnvironment {
public:
    explicit TestEnvironment(std::unique_ptr<NetworkClient> client = {})
        : m_client(client ? std::move(client)
                          : std::make_unique<NetworkClient>(NetworkClient::shared().base()))
        , env{store, fake.platform(), *m_client, fileDialogs, runs, {}} {}

    FakePlatform fake;
    ResultStore store{fake.platform()};
    FakeFileDialogs fileDialogs;
    AppRuns runs;

private:
    std::unique_ptr<NetworkClient> m_client;

public:
    Environment env;
};

} // namespace velk
