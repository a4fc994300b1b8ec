/*
 * Builds the autofocus screen as one list: a camera header whose taps focus, a fixed-width
 * readings line, a verdict line, an absent-camera line and the test card. Each tap schedules a
 * reading from CamLab's published lens position, and the readings pile up in m_positions for the
 * screen's life. refresh() redraws the readings and, from two readings on, picks one of three
 * verdicts. CamLab's sessionChanged updates the absent line and redraws. The camera starts with
 * the wide lens, without audio, on every show and stops on every hide.
 */
#include "AutofocusScreen.h"

#include "CamHeader.h"
#include "CamLab.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "platform/CameraBackend.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "results/Environment.h"
#include "results/NumberText.h"
#include "results/ResultStore.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

#include <QFontDatabase>
#include <algorithm>

namespace velk {

using namespace std::chrono_literals;

namespace {

// Formats with fixedText at two decimals; used for the readings, the card value and the spread.
QString twoDecimals(float value) {
    return fixedText(double(value), 2);
}

// Each value goes through twoDecimals before joining, so the card and the readings line show the
// same digits.
QString joined(const QList<float>& values, const QString& separator) {
    QStringList texts;
    for (const float value : values)
        texts.append(twoDecimals(value));
    return texts.join(separator);
}

} // namespace

AutofocusScreen::AutofocusScreen(const Environment& env, const QTest& test, QWidget* parent)
    : Page(parent)
    , m_test(test)
    , m_store(env.store)
    , m_backend(*env.platform.camera)
    , m_clock(*env.platform.clock)
    , m_cam(new CamLab(env.platform, this)) {
    setTitle(m_test.name);
    auto* list = new InsetGroupedList;
    setContent(list);

    ListSection* focus =
        list->addSection(QStringLiteral("Tap a NEAR object, wait a second, then tap a FAR object"));
    m_header = new CamHeader(*m_cam, [this](QPointF point) { tapToFocus(point); });
    focus->addRow(m_header);
    m_readings = new Label({}, TextStyle::footnote);
    // The system fixed-width font at the label's own size keeps the readings, joined by two
    // spaces, in even columns.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(m_readings->font().pointSizeF());
    m_readings->setFont(mono);
    focus->addRow(m_readings);
    m_verdict = new Label({}, TextStyle::footnote);
    focus->addRow(m_verdict);
    m_absent = new AbsentPartLine(m_store, m_test.id, QString());
    focus->addRow(m_absent);
    // A new configuration may find the wide lens missing, which both hides the verdict and shows
    // the absent line.
    connect(m_cam, &CamLab::sessionChanged, this, [this] {
        m_absent->setAbsent(m_cam->lensMissing(), m_cam->info());
        refresh();
    });

    // The lambda is called later, so it reports the positions collected up to that moment, e.g.
    // "lens positions " followed by the comma-joined readings.
    m_card = new TestCard(env, m_test, true, [this] {
        return QStringLiteral("lens positions ") + joined(m_positions, QStringLiteral(","));
    });
    list->addSection()->addRow(m_card);
    refresh();
}

AutofocusScreen::~AutofocusScreen() = default;

void AutofocusScreen::tapToFocus(QPointF point) {
    m_cam->focus(point);
    // Every tap gets its own reading; one due after the screen is gone is dropped with it.
    m_clock.callAfter(1200ms, this, [this] { takeReading(); });
}

void AutofocusScreen::takeReading() {
    // The reading is CamLab's last published lens position, not a fresh query of the device.
    m_positions.append(m_cam->lensPos());
    if (m_positions.size() >= 2)
        m_store.markRan({m_test.id});
    refresh();
}

bool AutofocusScreen::lensPositionUnknown() const {
    const std::optional<CameraDevice> device = m_cam->device();
    // Without a configured device this is false, so a small spread then gets the red advice.
    return device && !m_backend.isLensPositionSupported(device->id);
}

void AutofocusScreen::refresh() {
    m_readings->setText(
        QStringLiteral("Focus readings: ") +
        (m_positions.isEmpty() ? QStringLiteral("-") : joined(m_positions, QStringLiteral("  "))));
    // A camera that is not there has no focus to judge.
    const bool advise = m_positions.size() >= 2 && !m_cam->lensMissing();
    m_verdict->setVisible(advise);
    if (!advise)
        return;
    // The spread covers all readings so far, not just the last two: readings 0.30, 0.42 and 0.33
    // give 0.42 - 0.30 = 0.12 ≥ 0.05, so the verdict is green.
    const auto [low, high] = std::minmax_element(m_positions.cbegin(), m_positions.cend());
    const float spread = *high - *low;
    if (spread >= movedThreshold) {
        m_verdict->setText(QStringLiteral("Focus moved (") + twoDecimals(spread) +
                           QStringLiteral("): autofocus motor works."));
        m_verdict->setColor(SystemColor::green);
    } else if (lensPositionUnknown()) {
        m_verdict->setText(
            QStringLiteral("This camera does not report its focus position: judge the focus in "
                           "the picture."));
        m_verdict->setColor(SystemColor::secondaryLabel);
    } else {
        m_verdict->setText(QStringLiteral(
            "Focus did NOT move: autofocus may be stuck (or both objects were at the same distance)."));
        m_verdict->setColor(SystemColor::red);
    }
}

void AutofocusScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Starts on every show, so camera access is asked for again each time the screen comes back.
    m_cam->start(Lens::wide, false);
}

void AutofocusScreen::hideEvent(QHideEvent* event) {
    Page::hideEvent(event);
    // Stopping keeps the readings; a later show adds to the same list.
    m_cam->stop();
}

} // namespace velk
