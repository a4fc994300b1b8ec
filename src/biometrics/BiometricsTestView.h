#pragma once

#include "BiometricKind.h"
#include "results/Environment.h"
#include "ui/Page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>

namespace velk {

class BiometricContext;
class Button;
class InsetGroupedList;
class Label;
class ListSection;

// The fingerprint and face authentication tests: which biometric hardware the phone offers, and
// one real authentication whose outcome it records. The kind it does not offer is recorded as
// not applicable. The hardware is asked once, when the screen is first shown, and the answer is
// kept for the screen's life; until it comes the screen says it is checking. Hardware that could
// not be read (a service that did not answer, access refused) is said so, and nothing is
// recorded. One authentication runs at a time: its button is disabled until the attempt has ended.
class BiometricsTestView : public Page {
    Q_OBJECT

public:
    explicit BiometricsTestView(const Environment& env, QWidget* parent = nullptr);

    // The outcome line of the last real authentication made on this screen.
    QString resultText() const { return m_resultText; }
    // The hardware is being asked for.
    bool detecting() const { return m_checking != nullptr; }
    // The button of the real authentication; null until hardware is detected.
    Button* runButton() const { return m_runButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void detect();
    void showHardware(const std::optional<BiometricKind>& detected, BiometricProblem problem);
    void showDetected(const BiometricKind& detected);
    void showProblem(const QString& text);
    void showNoHardware();
    void runRealAuthentication(const BiometricKind& kind);
    // The authentication outlives the screen: its outcome is recorded even when the screen has
    // gone by then.
    static QCoro::Task<> authenticate(Environment env, QPointer<BiometricsTestView> view, BiometricKind kind);
    void setResultText(const QString& text);
    void attemptEnded();

    Environment m_env;
    QString m_resultText;
    // Shared with the detection under way, which may end after the screen.
    std::shared_ptr<BiometricContext> m_context;
    bool m_detectionStarted = false;
    InsetGroupedList* m_list;
    ListSection* m_checking = nullptr;
    Button* m_runButton = nullptr;
    Label* m_resultLine = nullptr;
};

} // namespace velk
