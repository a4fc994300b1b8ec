#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

namespace velk {

// The app's first-paint hook: calls `callback` once, on the main thread, after the app's first
// painted widget has gone out, and, when `latest` is given, at the latest `latest` after it is made
// (for an app whose window paints late or never). The device module is loaded from here, and the
// start-up benchmark stops here. Nothing is called once it is destroyed.
class AfterFirstPaint final : public QObject {
public:
    explicit AfterFirstPaint(std::function<void()> callback,
                             std::optional<std::chrono::milliseconds> latest = std::nullopt,
                             QObject* parent = nullptr);
    ~AfterFirstPaint() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fire();

    std::function<void()> m_callback;
};

} // namespace velk
