/*
 * Frames the guided inspection: a header with the step heading, a progress bar and a status line
 * of two fixed lines, the current step's screen in a holder, and a Back/Next row. `enterStep`
 * swaps the step's screen, and `refreshFrame` rebuilds the header from the step and the store; it
 * also runs on every `ResultStore::changed`, which leaves the step screen alone. Next first asks
 * the store for the step's open tests and shows an alert when any remain; "Skip anyway" moves on
 * without checking again. The status text is cut to the label's width on every refresh, resize and
 * font change.
 */
#include "GuidedQCView.h"

#include "AppScreens.h"
#include "GuidedSteps.h"
#include "results/ResultStore.h"
#include "ui/Alert.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Label.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace velk {

namespace {

constexpr int standardPadding = 16;
// The status line's height in lines, whatever it says: it never grows or shrinks under the
// operator's pointer as verdicts come in.
constexpr int statusLines = 2;

} // namespace

GuidedQCView::GuidedQCView(const Environment& env, int index, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_heading(new Label(QString(), TextStyle::subheadline))
    , m_progress(new ProgressBar)
    , m_status(new Label(QString(), TextStyle::caption))
    , m_screenHolder(new QWidget)
    , m_back(new Button(QStringLiteral("Back")))
    , m_next(new Button(QStringLiteral("Next step"), ButtonStyle::borderedProminent)) {
    setTitle(QStringLiteral("Guided QC"));
    setTitleDisplay(TitleDisplay::inlineTitle);
    m_heading->setTextStyle(TextStyle::subheadline, FontWeight::bold);
    m_back->setObjectName(QStringLiteral("guidedBack"));
    m_next->setObjectName(QStringLiteral("guidedNext"));

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(standardPadding, standardPadding, standardPadding, 0);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(m_heading);
    headerLayout->addWidget(m_progress);
    headerLayout->addWidget(m_status);
    // The height is set once from the current font and again on each font change in `eventFilter`,
    // so the label keeps the same height whatever the text says.
    m_status->setFixedHeight(statusLines * m_status->fontMetrics().lineSpacing());
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The filter catches the label's resize and font changes so that its text can be cut again to
    // the new width.
    m_status->installEventFilter(this);

    auto* holderLayout = new QVBoxLayout(m_screenHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);

    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(standardPadding, standardPadding, standardPadding, standardPadding);
    buttonRow->addWidget(m_back);
    buttonRow->addStretch();
    buttonRow->addWidget(m_next);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(m_screenHolder, 1);
    column->addWidget(buttons);
    setContent(content);

    connect(m_back, &QAbstractButton::clicked, this, &GuidedQCView::goBack);
    connect(m_next, &QAbstractButton::clicked, this, &GuidedQCView::goNext);
    connect(&m_env.store, &ResultStore::changed, this, &GuidedQCView::refreshFrame);
    // Out-of-range starts are clamped: with fourteen steps, 20 becomes 13 and -1 becomes 0.
    // `m_screen` is still null here, so starting at 0 is not skipped even though `m_index` is
    // already 0.
    enterStep(std::clamp(index, 0, guidedStepCount() - 1));
}

void GuidedQCView::goBack() {
    enterStep(std::max(m_index - 1, 0));
}

void GuidedQCView::goNext() {
    // Only tests that have no status in the store count as open; an empty list advances at once.
    const QList<qint64> open = openTests(m_env.store, guidedSteps().at(m_index));
    if (open.isEmpty()) {
        enterStep(std::min(m_index + 1, guidedStepCount() - 1));
        return;
    }
    // The cancel button has no action and leaves the operator on the step; only "Skip anyway"
    // moves on.
    Alert::present(this, openTestsTitle(open.size()), openTestsMessage(m_env.store, open),
                   {{QStringLiteral("Stay and finish them"), AlertButton::Role::cancel, {}},
                    {QStringLiteral("Skip anyway"), AlertButton::Role::standard, [this] { skipStep(); }}});
}

void GuidedQCView::skipStep() {
    // Advances just like `goNext` does when nothing is open, with no check, and stops at the last
    // step.
    enterStep(std::min(m_index + 1, guidedStepCount() - 1));
}

void GuidedQCView::enterStep(int index) {
    // Re-entering the shown step would throw its screen away, so a click that leaves the index
    // unchanged does nothing; Back on the first step is one such click.
    if (m_screen && index == m_index)
        return;
    m_index = index;
    // The new step's screen starts from its own initial state; the old one stops when hidden and is
    // deleted once control is back in the event loop (it may have caused the change itself).
    if (m_screen) {
        m_screenHolder->layout()->removeWidget(m_screen);
        m_screen->hide();
        m_screen->deleteLater();
    }
    // A null screen leaves the holder empty, and the frame is still refreshed for the step.
    m_screen = makeStepScreen(index);
    if (m_screen)
        m_screenHolder->layout()->addWidget(m_screen);
    refreshFrame();
}

void GuidedQCView::refreshFrame() {
    const GuidedStep& step = guidedSteps().at(m_index);
    m_heading->setText(stepHeading(step));
    // The bar counts from one: the first step shows 1 of the step count.
    m_progress->setProgress(m_index + 1, guidedStepCount());
    m_statusLine = stepStatusLine(m_env.store, step);
    // Steps without tests get no status line, so the label is hidden for them.
    m_status->setVisible(m_statusLine.has_value());
    if (m_statusLine)
        m_status->setColor(m_statusLine->allDone ? SystemColor::green : SystemColor::orange);
    fitStatusLine();
    const bool last = m_index == guidedStepCount() - 1;
    m_back->setEnabled(m_index > 0);
    m_next->setText(last ? QStringLiteral("Finished") : QStringLiteral("Next step"));
    // On the last step Next reads "Finished" and is disabled, so the flow cannot move past it.
    m_next->setEnabled(!last);
}

bool GuidedQCView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_status && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        if (event->type() == QEvent::FontChange)
            m_status->setFixedHeight(statusLines * m_status->fontMetrics().lineSpacing());
        fitStatusLine();
    }
    // The event is passed on after the refit, so the label still gets its resize and font change.
    return Page::eventFilter(watched, event);
}

void GuidedQCView::fitStatusLine() {
    if (!m_statusLine)
        return;
    const QFontMetrics metrics = m_status->fontMetrics();
    const int width = m_status->contentsRect().width();
    const int room = statusLines * metrics.lineSpacing();
    // Each candidate text is measured word-wrapped at the label's width inside a rectangle four
    // times the room, so text that is too tall measures taller than the room and is rejected. With
    // a line spacing of 16, the room is 32, and text that wraps to three lines measures 48 and
    // fails.
    m_status->setText(fittedStatusText(*m_statusLine, [&](const QString& text) {
        return metrics.boundingRect(QRect(0, 0, width, room * 4), Qt::TextWordWrap, text).height() <= room;
    }));
}

Page* GuidedQCView::makeStepScreen(int index) const {
    // The same screens the app opens on their own, made anew for the step.
    return makeAppScreen(guidedSteps().at(index).screen, m_env);
}

} // namespace velk
