#pragma once

#include "BiometricKind.h"
#include "results/Environment.h"
#include "ui/Page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>

namespace velk {

class BiometricContext;
class InsetGroupedList;
class Label;

// The fingerprint and face authentication tests: which biometric hardware the phone offers, and
// one real authentication whose outcome it records. The kind it does not offer is recorded as
// not applicable. The hardware is asked once, when the screen is first shown, and the answer is
// kept for the screen's life.
class BiometricsTestView : public Page {
    Q_OBJECT

public:
    explicit BiometricsTestView(const Environment& env, QWidget* parent = nullptr);

    // The outcome line of the last real authentication made on this screen.
    QString resultText() const { return m_resultText; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void detect();
    void showHardware(const std::optional<BiometricKind>& detected);
    void showDetected(const BiometricKind& detected);
    void showNoHardware();
    void runRealAuthentication(const BiometricKind& kind);
    // The authentication outlives the screen: its outcome is recorded even when the screen has
    // gone by then.
    static QCoro::Task<> authenticate(Environment env, QPointer<BiometricsTestView> view, BiometricKind kind);
    void setResultText(const QString& text);

    Environment m_env;
    QString m_resultText;
    // Shared with the detection under way, which may end after the screen.
    std::shared_ptr<BiometricContext> m_context;
    bool m_detectionStarted = false;
    InsetGroupedList* m_list;
    Label* m_resultLine = nullptr;
};

} // namespace velk
