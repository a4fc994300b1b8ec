/*
 * Builds the torch test page and keeps its buttons and absent line in step with what the camera
 * reports. The three buttons drive the CamLab, set flags that the Off handler and the card's value
 * read, and then call refreshReport. refreshReport also runs on every session change and each time
 * the page is shown. The torch's presence is cached in m_torch, so a stopped camera does not make
 * it unknown again. Showing the page starts the wide lens; hiding it asks for the torch off and
 * then stops the camera.
 */
#include "TorchScreen.h"

#include "CamLab.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "platform/CameraBackend.h"
#include "platform/Platform.h"
#include "results/Environment.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

namespace velk {

TorchScreen::TorchScreen(const Environment& env, const QTest& test, QWidget* parent)
    : Page(parent)
    , m_test(test)
    , m_store(env.store)
    , m_backend(*env.platform.camera)
    , m_cam(new CamLab(env.platform, this)) {
    setTitle(m_test.name);
    auto* list = new InsetGroupedList;
    setContent(list);

    ListSection* torch = list->addSection();
    m_report = new Label(QStringLiteral("This phone reports a torch / flash."), TextStyle::footnote);
    torch->addRow(m_report);
    m_absent = new AbsentPartLine(m_store, m_test.id, QStringLiteral("This phone reports NO torch."));
    torch->addRow(m_absent);
    m_on = new Button(QStringLiteral("Torch ON"), ButtonStyle::bordered);
    connect(m_on, &Button::clicked, this, [this] {
        m_cam->setTorch(true);
        m_onSeen = true;
        refreshReport();
    });
    torch->addRow(m_on);
    m_off = new Button(QStringLiteral("Torch OFF"), ButtonStyle::bordered);
    connect(m_off, &Button::clicked, this, [this] {
        m_cam->setTorch(false);
        // Off counts as a run only after On was pressed at least once since the page was built;
        // Off alone marks nothing, and m_onSeen is never cleared.
        if (m_onSeen)
            m_store.markRan({m_test.id});
        refreshReport();
    });
    torch->addRow(m_off);
    m_flash = new Button(QStringLiteral("Take photo with flash"), ButtonStyle::bordered);
    connect(m_flash, &Button::clicked, this, [this] {
        m_cam->capture(true);
        m_flashShot = true;
        refreshReport();
    });
    torch->addRow(m_flash);
    torch->addRow(new Label(QStringLiteral("Did the light come on each time? Then judge below."),
                            TextStyle::footnote, SystemColor::secondaryLabel));

    // The value is built when a verdict is given, so a flash photo taken after the card was made
    // still shows in it.
    m_card = new TestCard(env, m_test, true, [this] {
        return QStringLiteral("torch on/off tested") +
               (m_flashShot ? QStringLiteral(", flash photo taken") : QString());
    });
    list->addSection()->addRow(m_card);
    // The torch is known only once the camera is set up (on Linux, once it runs).
    connect(m_cam, &CamLab::sessionChanged, this, &TorchScreen::refreshReport);
    refreshReport();
}

TorchScreen::~TorchScreen() = default;

std::optional<bool> TorchScreen::torchPresent() const {
    // Without its camera the torch cannot be driven; a running camera says whether it has one.
    if (m_cam->lensMissing())
        return false;
    if (!m_cam->session().isRunning())
        return std::nullopt;
    // A running session with no default video device counts as no torch (false), not as unknown.
    const std::optional<CameraDevice> device = m_backend.defaultVideoDevice();
    return device && m_backend.hasTorch(device->id);
}

void TorchScreen::refreshReport() {
    // Once known, the torch stays known while the camera is stopped.
    if (const std::optional<bool> torch = torchPresent())
        m_torch = torch;
    // Comparing an optional with true or false is false while it is empty, so until the camera
    // answers both lines stay hidden and the buttons stay enabled.
    m_report->setVisible(m_torch == true);
    m_absent->setAbsent(m_torch == false);
    for (Button* button : {m_on, m_off, m_flash})
        button->setEnabled(!m_absent->absent());
}

void TorchScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    refreshReport();
    // refreshReport runs first with the cached answer; a start that changes the session calls it
    // again through sessionChanged.
    m_cam->start(Lens::wide, false);
}

void TorchScreen::hideEvent(QHideEvent* event) {
    Page::hideEvent(event);
    // The torch is switched off while the camera is still running, before it is stopped.
    m_cam->setTorch(false);
    m_cam->stop();
}

} // namespace velk
