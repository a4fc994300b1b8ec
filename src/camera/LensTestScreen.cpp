/*
 * Runs the photo test of one fixed lens with a CamLab engine started on each show and stopped on
 * each hide. The engine's imageChanged updates the photo and prompt line and marks the test.
 * infoChanged updates the analysis line, and sessionChanged switches the screen between a present
 * lens and one the engine reports missing. The card reads the engine's info line when it is asked
 * for it.
 */
#include "LensTestScreen.h"

#include "CamHeader.h"
#include "CamLab.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "results/Environment.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

namespace velk {

LensTestScreen::LensTestScreen(const Environment& env, const QTest& test, Lens lens, QWidget* parent)
    : Page(parent)
    , m_test(test)
    , m_lens(lens)
    , m_store(env.store)
    , m_cam(new CamLab(env.platform, this)) {
    setTitle(m_test.name);
    auto* list = new InsetGroupedList;
    setContent(list);

    ListSection* capture = list->addSection();
    m_header = new CamHeader(*m_cam);
    capture->addRow(m_header);
    m_capture = new Button(QStringLiteral("Capture photo"), ButtonStyle::borderedProminent);
    connect(m_capture, &Button::clicked, this, [this] { m_cam->capture(false); });
    capture->addRow(m_capture);
    m_photo = new ImageView;
    m_photo->setMaximumImageHeight(260);
    m_photo->hide();
    capture->addRow(m_photo);
    m_info = new Label({}, TextStyle::footnote);
    m_info->hide();
    capture->addRow(m_info);
    // Starts with no text; sessionChanged gives it the engine's info line.
    m_absent = new AbsentPartLine(m_store, m_test.id, QString());
    capture->addRow(m_absent);

    m_photoLine = new Label(QStringLiteral("Capture a photo first."), TextStyle::footnote);
    // The lambda captures the engine pointer, not the screen, and the verdict is recorded as
    // confirmed by the operator.
    m_card = new TestCard(
        env, m_test, true, [cam = m_cam] { return cam->info(); }, TestMethod::operatorConfirmed, m_photoLine);
    list->addSection()->addRow(m_card);

    connect(m_cam, &CamLab::imageChanged, this, &LensTestScreen::imageChanged);
    connect(m_cam, &CamLab::infoChanged, this, [this] {
        m_info->setText(m_cam->info());
        // Hidden while the lens is missing, because the absent line then shows that same text.
        m_info->setVisible(!m_cam->info().isEmpty() && !m_cam->lensMissing());
    });
    connect(m_cam, &CamLab::sessionChanged, this, [this] {
        // The missing lens is the engine's line; there is no photo to ask for.
        const bool missing = m_cam->lensMissing();
        // A missing lens puts the engine's line in the absent line, disables capture and hides the
        // photo prompt.
        m_absent->setAbsent(missing, m_cam->info());
        m_info->setVisible(!m_cam->info().isEmpty() && !missing);
        m_capture->setEnabled(!missing);
        m_photoLine->setVisible(!missing);
    });
}

LensTestScreen::~LensTestScreen() = default;

void LensTestScreen::imageChanged() {
    const QImage image = m_cam->image();
    m_photo->setImage(image);
    m_photo->setVisible(!image.isNull());
    // A cleared image brings the prompt back.
    m_photoLine->setText(image.isNull() ? QStringLiteral("Capture a photo first.")
                                        : QStringLiteral("Photo captured."));
    // Each non-null image marks the test again, not only the first.
    if (!image.isNull())
        m_store.markRan({m_test.id});
}

void LensTestScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Starts on each show, a window restored from the task bar included, always with the screen's
    // own lens.
    m_cam->start(m_lens, false);
}

void LensTestScreen::hideEvent(QHideEvent* event) {
    Page::hideEvent(event);
    m_cam->stop();
}

} // namespace velk
