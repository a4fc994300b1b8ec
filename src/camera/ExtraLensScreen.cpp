/*
 * Runs the photo test of the ultra-wide and telephoto lenses. Once the backend has listed its
 * cameras, addLensRows builds either the absent line or the picker, live header, capture button,
 * photo, info and progress lines. Until then those members are null, and each method that uses
 * them checks them first. Picking a lens restarts the CamLab engine on it. Each non-null image it
 * publishes adds the current lens to m_done, and once m_done holds as many lenses as the phone
 * has, the test is marked as ran. showEvent and hideEvent start and stop the engine.
 */
#include "ExtraLensScreen.h"

#include "CamHeader.h"
#include "CamLab.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "platform/CameraBackend.h"
#include "platform/Platform.h"
#include "results/Environment.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/SegmentedPicker.h"

#include <QShowEvent>
#include <algorithm>

namespace velk {

namespace {

// Keeps the order of the lenses given.
QStringList lensNames(const QList<Lens>& lenses) {
    QStringList names;
    for (const Lens lens : lenses)
        names.append(rawText(lens));
    return names;
}

} // namespace

ExtraLensScreen::ExtraLensScreen(const Environment& env, const QTest& test, QWidget* parent)
    : Page(parent)
    , m_test(test)
    , m_store(env.store)
    , m_backend(*env.platform.camera)
    , m_cam(new CamLab(env.platform, this)) {
    setTitle(m_test.name);
    auto* list = new InsetGroupedList;
    setContent(list);

    m_section = list->addSection();
    // The lambda reads m_done each time it is called, giving for example "tested: Telephoto,
    // Ultra-wide".
    m_card = new TestCard(env, m_test, true, [this] { return QStringLiteral("tested: ") + doneList(); });
    list->addSection()->addRow(m_card);

    connect(m_cam, &CamLab::imageChanged, this, &ExtraLensScreen::imageChanged);
    connect(m_cam, &CamLab::infoChanged, this, [this] {
        // m_info stays null until lens rows are built and on a phone without extra lens, so engine
        // info is ignored then.
        if (!m_info)
            return;
        m_info->setText(m_cam->info());
        m_info->setVisible(!m_cam->info().isEmpty());
    });

    // The cameras are listed in the background: the lenses are shown once they are known.
    if (m_backend.devicesListed()) {
        addLensRows();
        return;
    }
    // The connection is kept so that the first complete listing can end it, and later listings do
    // not add the rows twice.
    m_listing = connect(&m_backend, &CameraBackend::devicesChanged, this, [this] {
        if (!m_backend.devicesListed())
            return;
        disconnect(m_listing);
        addLensRows();
        // A showEvent that came before the listing found no picker and started nothing, so a
        // screen already shown starts here.
        if (isVisible())
            startFirstLens();
    });
}

ExtraLensScreen::~ExtraLensScreen() = default;

void ExtraLensScreen::addLensRows() {
    const QList<Lens> lenses = extraLenses(m_backend);
    const QString found = lenses.isEmpty() ? QStringLiteral("none (this model has no extra lens)")
                                           : lensNames(lenses).join(QStringLiteral(", "));
    m_section->setHeader(QStringLiteral("Lenses found on this phone: ") + found);
    if (lenses.isEmpty()) {
        m_absent =
            new AbsentPartLine(m_store, m_test.id, QStringLiteral("This model has no extra lens: mark N/A"));
        m_section->addRow(m_absent);
        // Marked absent straight away; m_picker stays null, so no camera is ever started on this
        // phone.
        m_absent->setAbsent(true);
    } else {
        m_picker = new SegmentedPicker(lensNames(lenses));
        // m_lens starts as ultra-wide, which may not be among these lenses; startFirstLens sets
        // the picker to the first lens found.
        m_picker->setCurrentText(rawText(m_lens));
        connect(m_picker, &SegmentedPicker::picked, this, [this](const QString& text) {
            // A text that names no lens is ignored.
            if (const std::optional<Lens> picked = lensFromText(text))
                pickLens(*picked);
        });
        m_section->addRow(m_picker);
        m_header = new CamHeader(*m_cam);
        m_section->addRow(m_header);
        m_capture = new Button({}, ButtonStyle::borderedProminent);
        connect(m_capture, &Button::clicked, this, [this] { m_cam->capture(false); });
        m_section->addRow(m_capture);
        m_photo = new ImageView;
        m_photo->setMaximumImageHeight(220);
        m_photo->hide();
        m_section->addRow(m_photo);
        m_info = new Label({}, TextStyle::footnote);
        m_info->hide();
        m_section->addRow(m_info);
        m_captured = new Label({}, TextStyle::footnote);
        m_section->addRow(m_captured);
        refreshCaptured();
    }
}

// Sorted by text, so the order the photos were taken in does not matter: "Telephoto, Ultra-wide".
QString ExtraLensScreen::doneList() const {
    QStringList names = lensNames(m_done.values());
    std::sort(names.begin(), names.end());
    return names.join(QStringLiteral(", "));
}

void ExtraLensScreen::pickLens(Lens lens) {
    // Picking the current lens again keeps its photo and does not restart the engine.
    if (lens == m_lens)
        return;
    m_lens = lens;
    if (m_picker)
        m_picker->setCurrentText(rawText(lens));
    // The engine's image is cleared before the engine restarts on the new lens, so the last lens's
    // photo is not kept for this one.
    m_cam->setImage(QImage());
    m_cam->start(lens, false);
    refreshCaptured();
}

void ExtraLensScreen::imageChanged() {
    // The engine publishes only photos of the lens it was last started with: this one.
    const QImage image = m_cam->image();
    if (m_photo) {
        m_photo->setImage(image);
        m_photo->setVisible(!image.isNull());
    }
    if (image.isNull())
        return;
    // A set, so a second photo with the same lens counts once.
    m_done.insert(m_lens);
    // With ultra-wide and telephoto present, a first ultra-wide photo gives 1 of 2 and marks
    // nothing, and a telephoto photo then gives 2 of 2 and marks the test; each later photo marks
    // it again.
    if (m_done.size() >= extraLenses(m_backend).size())
        m_store.markRan({m_test.id});
    refreshCaptured();
}

void ExtraLensScreen::refreshCaptured() {
    // m_captured and m_capture are built together, so this check covers both.
    if (!m_captured)
        return;
    m_capture->setText(QStringLiteral("Capture with ") + rawText(m_lens));
    // For example "Captured: Ultra-wide of 2 lens(es)".
    m_captured->setText(QStringLiteral("Captured: ") + doneList() + QStringLiteral(" of ") +
                        QString::number(extraLenses(m_backend).size()) + QStringLiteral(" lens(es)"));
}

void ExtraLensScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // A window restored from the task bar goes on with the lens it had.
    if (event->spontaneous() && m_picker && extraLenses(m_backend).contains(m_lens))
        m_cam->start(m_lens, false);
    else
        startFirstLens();
}

void ExtraLensScreen::startFirstLens() {
    // Only the lenses of the list the screen shows.
    const QList<Lens> lenses = extraLenses(m_backend);
    // Without a picker (cameras not yet listed, or no extra lens) no camera is started.
    if (!m_picker || lenses.isEmpty())
        return;
    m_lens = lenses.first();
    m_picker->setCurrentText(rawText(m_lens));
    // The button and progress line name the new lens before the engine starts on it.
    refreshCaptured();
    m_cam->start(m_lens, false);
}

void ExtraLensScreen::hideEvent(QHideEvent* event) {
    Page::hideEvent(event);
    // The engine stops on every hide, a minimised window included.
    m_cam->stop();
}

} // namespace velk
