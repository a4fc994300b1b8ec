#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace velk {

// Calls `callback` once, on the main thread, after the app's first painted widget has gone out,
// and at the latest `latest` after it is made (for an app whose window paints late or never).
// Nothing is called once it is destroyed.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(std::function<void()> callback, std::chrono::milliseconds latest,
                    QObject* parent = nullptr);
    ~AfterFirstPaint() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fire();

    std::function<void()> m_callback;
};

} // namespace velk
