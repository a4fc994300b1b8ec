/*
 * Drives the biometrics screen from a single hardware question to one of three layouts. On first
 * show it asks the hardware on a coroutine and shows a checking section until the answer comes. It
 * then shows the detected kind with a run button and a not-applicable row for the other kind, or a
 * problem text, or both kinds as not applicable. The run button starts a coroutine with its own
 * context. That coroutine records its outcome in the store even after the view is gone, and
 * touches the view only through a guarded pointer.
 */
#include "BiometricsTestView.h"

#include "ManualRowForced.h"
#include "platform/OutsideText.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

namespace velk {

namespace {

// Carries both readings out of the coroutine as one value; with no problem set, the answer falls
// to the detected or no-hardware layout.
struct HardwareAnswer {
    std::optional<BiometricKind> detected;
    BiometricProblem problem = BiometricProblem::none;
};

// Whether the phone can evaluate biometrics and which kind it reports, read after the question.
QCoro::Task<HardwareAnswer> askHardware(std::shared_ptr<BiometricContext> context) {
    const bool canEvaluate = co_await context->canEvaluateBiometrics();
    HardwareAnswer answer;
    // detectedKind gives none whenever canEvaluate is false, whatever type is reported.
    answer.detected = detectedKind(canEvaluate, context->biometryType());
    answer.problem = context->problem();
    co_return answer;
}

} // namespace

BiometricsTestView::BiometricsTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_context(env.platform.biometrics->makeContext())
    , m_list(new InsetGroupedList) {
    setTitle(QStringLiteral("Biometrics"));
    setContent(m_list);
}

void BiometricsTestView::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (!m_detectionStarted)
        detect();
}

void BiometricsTestView::detect() {
    m_detectionStarted = true;
    // While this section exists, detecting() reads true; showHardware deletes it.
    m_checking = m_list->addSection();
    m_checking->addRow(new Label(QStringLiteral("Checking for a fingerprint reader…"), TextStyle::body,
                                 SystemColor::secondaryLabel));
    // The callback is tied to this view, so an answer that arrives after the view is destroyed is
    // not delivered.
    QCoro::connect(askHardware(m_context), this,
                   [this](const HardwareAnswer& answer) { showHardware(answer.detected, answer.problem); });
}

void BiometricsTestView::showHardware(const std::optional<BiometricKind>& detected,
                                      BiometricProblem problem) {
    // Deleting the section takes it off the list, and the null pointer makes detecting() false.
    delete m_checking;
    m_checking = nullptr;
    const std::optional<QString> unread = problemText(problem);
    // A detected kind wins over any problem text; a problem shows only when nothing was detected,
    // and only the no-hardware layout records anything without a detected kind.
    if (detected)
        showDetected(*detected);
    else if (unread)
        showProblem(*unread);
    else
        showNoHardware();
}

void BiometricsTestView::showDetected(const BiometricKind& detected) {
    ListSection* hardware = m_list->addSection(QStringLiteral("Hardware detected: ") + detected.name);
    hardware->addRow(
        new Label(QStringLiteral("This runs a REAL authentication attempt - the actual pass/fail "
                                 "Face ID or Touch ID gives, not a guess."),
                  TextStyle::footnote, SystemColor::secondaryLabel));
    m_runButton = hardware->addRow(new Button(QStringLiteral("Run real authentication test")));
    // detected is captured by copy because the reference parameter ends with this call while the
    // button lives on.
    connect(m_runButton, &QAbstractButton::clicked, this,
            [this, detected] { runRealAuthentication(detected); });
    // Hidden until setResultText receives non-empty text; in the other layouts m_resultLine stays
    // null.
    m_resultLine = hardware->addRow(new Label);
    m_resultLine->setVisible(false);

    const BiometricKind absent = absentKind(detected);
    ListSection* missing = m_list->addSection(QStringLiteral("Not present on this device"));
    // The row records the absent kind as not applicable when it is shown, and only if that test
    // has no result yet.
    missing->addRow(new ManualRowForced(m_env, absent.testId, absent.name, TestStatus::na,
                                        QStringLiteral("hardware not present")));
}

void BiometricsTestView::showProblem(const QString& text) {
    m_list->addSection()->addRow(new Label(text));
}

void BiometricsTestView::showNoHardware() {
    ListSection* section = m_list->addSection();
    section->addRow(new Label(QStringLiteral("No biometric hardware detected, or none enrolled "
                                             "(Settings > Face ID & Passcode / Touch ID & Passcode).")));
    // With nothing detected and no problem text, both kinds are recorded as not applicable by
    // their rows.
    for (const BiometricKind& kind : {fingerprintKind(), faceKind()}) {
        section->addRow(new ManualRowForced(m_env, kind.testId, kind.name, TestStatus::na,
                                            QStringLiteral("not detected/enrolled")));
    }
}

void BiometricsTestView::runRealAuthentication(const BiometricKind& kind) {
    // Each attempt has a context of its own; a second one while the first runs would find the
    // reader claimed and fail for that alone.
    if (!m_runButton->isEnabled())
        return;
    // Disabled before the attempt starts; only attemptEnded enables it again, and only while the
    // view still exists.
    m_runButton->setEnabled(false);
    // The returned task is not kept: it runs on its own, and its end is reported back through the
    // view pointer.
    authenticate(m_env, this, kind);
}

// Everything is taken by value, so the coroutine reads none of the view's members; the QPointer
// turns null if the view is destroyed during the await.
QCoro::Task<> BiometricsTestView::authenticate(Environment env, QPointer<BiometricsTestView> view,
                                               BiometricKind kind) {
    // The context lives in the coroutine frame until this attempt ends, separate from the
    // detection context.
    const std::unique_ptr<BiometricContext> context = env.platform.biometrics->makeContext();
    const BiometricAuthentication outcome = co_await context->evaluateBiometrics(authenticationReason(kind));
    const AuthenticationRecord record = authenticationRecord(outcome);
    // Checked after the await, since the view may have gone while the system prompt was up.
    if (view) {
        view->setResultText(record.resultText);
        view->attemptEnded();
    }
    // Recorded whether or not the view survived, always with method automated.
    env.store.record(kind.testId, record.status, record.value, record.observation, TestMethod::automated);
}

void BiometricsTestView::attemptEnded() {
    m_runButton->setEnabled(true);
}

void BiometricsTestView::setResultText(const QString& text) {
    // Kept even when there is no result line, so resultText() still reports the outcome.
    m_resultText = text;
    if (m_resultLine) {
        m_resultLine->setText(shownText(text));
        // Empty text hides the line instead of showing an empty row.
        m_resultLine->setVisible(!text.isEmpty());
    }
}

} // namespace velk
