/*
 * Builds the video test page: a camera header, a record button, a failure line, the absent line
 * and a player area, and a card whose value comes from the camera's last recording error. The
 * CamLab drives the page through its signals. recordingChanged updates the button, and
 * movieNumberChanged plays the new movie or defers it until the page is on screen.
 * recordingErrorChanged shows the failure, and sessionChanged decides which part is absent. A
 * played movie and a failed recording both mark the test as run.
 */
#include "VideoScreen.h"

#include "CamHeader.h"
#include "CamLab.h"
#include "audio/MicPermission.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "platform/AudioSession.h"
#include "platform/MoviePlayer.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

#include <QCoro/QCoroTask>
#include <QVBoxLayout>
#include <utility>

namespace velk {

VideoScreen::VideoScreen(const Environment& env, const QTest& test, QWidget* parent)
    : Page(parent)
    , m_test(test)
    , m_env(env)
    , m_cam(new CamLab(env.platform, this)) {
    setTitle(m_test.name);
    auto* list = new InsetGroupedList;
    setContent(list);

    ListSection* recording = list->addSection();
    m_header = new CamHeader(*m_cam);
    recording->addRow(m_header);
    m_record = new Button(QString(), ButtonStyle::borderedProminent);
    connect(m_record, &Button::clicked, this, &VideoScreen::record);
    recording->addRow(m_record);
    m_failure = new Label({}, TextStyle::footnote, SystemColor::orange);
    m_failure->hide();
    recording->addRow(m_failure);
    // Starts without text; showAbsentParts sets the camera's info or the microphone sentence once
    // the session reports.
    m_absent = new AbsentPartLine(env.store, m_test.id, QString());
    recording->addRow(m_absent);
    m_playerView = new QWidget;
    new QVBoxLayout(m_playerView);
    m_playerView->layout()->setContentsMargins(0, 0, 0, 0);
    m_playerView->setFixedHeight(240);
    m_playerView->hide();
    recording->addRow(m_playerView);

    // The value is read when a verdict is given, so it reflects the error of the latest recording.
    m_card = new TestCard(env, m_test, true, [cam = m_cam] {
        // A recorder that failed played nothing.
        return cam->recordingError().isEmpty() ? QStringLiteral("5 s video recorded and played")
                                               : QStringLiteral("Recording failed: ") + cam->recordingError();
    });
    list->addSection()->addRow(m_card);

    connect(m_cam, &CamLab::recordingChanged, this, &VideoScreen::refreshButton);
    // A finished movie plays at once when the page is visible and its window is not minimised.
    // Otherwise the flag is set and showEvent plays it; several movies finished while hidden still
    // play only the latest one.
    connect(m_cam, &CamLab::movieNumberChanged, this, [this] {
        m_playWhenShown = !onScreen();
        if (!m_playWhenShown)
            playLatestMovie();
    });
    connect(m_cam, &CamLab::recordingErrorChanged, this, &VideoScreen::showFailure);
    connect(m_cam, &CamLab::sessionChanged, this, &VideoScreen::showAbsentParts);
    refreshButton();
}

VideoScreen::~VideoScreen() = default;

void VideoScreen::record() {
    // Asked at every press; a refusal records nothing and shows nothing.
    QCoro::connect(requestMic(m_env), this, [this](bool granted) {
        if (granted)
            m_cam->recordFiveSeconds();
    });
}

void VideoScreen::refreshButton() {
    const bool recording = m_cam->recording();
    m_record->setText(recording ? QStringLiteral("Recording\u2026 (5 s) speak now")
                                : QStringLiteral("Record 5 s video with sound"));
    // Without the camera or the microphone there is no video with sound to record.
    m_record->setEnabled(!recording && !m_absent->absent());
    // The movie of an earlier recording does not play over the new one.
    if (recording && m_player)
        m_player->stop();
}

void VideoScreen::showFailure() {
    const QString error = m_cam->recordingError();
    m_failure->setText(QStringLiteral("Recording failed: ") + error);
    m_failure->setVisible(!error.isEmpty());
    // A recorder that fails can be judged.
    if (!error.isEmpty())
        m_env.store.markRan({m_test.id});
}

void VideoScreen::showAbsentParts() {
    // A missing lens takes precedence: the line then shows the camera's info and the microphone is
    // not looked at.
    if (m_cam->lensMissing())
        m_absent->setAbsent(true, m_cam->info());
    else
        m_absent->setAbsent(m_cam->microphoneMissing(),
                            QStringLiteral("Microphone not present on this device: mark N/A"));
    // The button's enabled state reads the absent line, so it is refreshed after the line changes.
    refreshButton();
}

bool VideoScreen::onScreen() const {
    return isVisible() && !window()->isMinimized();
}

void VideoScreen::playLatestMovie() {
    // With no movie yet (empty URL), nothing plays and the test is not marked.
    if (m_cam->movieURL().isEmpty())
        return;
    // Failures of the audio session are passed over: the movie is played all the same.
    AudioSession& audio = *m_env.platform.audio;
    audio.setCategory(AudioCategory::playback);
    audio.setActive(true);

    // The player is made for the first movie only and reused afterwards; its view is added to the
    // player area once.
    if (!m_player) {
        m_player = audio.makeMoviePlayer();
        m_playerView->layout()->addWidget(m_player->view());
    }
    // Read afresh: the file name stays the same, its content does not.
    m_player->play(m_cam->movieURL());
    m_playerView->show();
    // The test is marked on every play, including a deferred one played from showEvent.
    m_env.store.markRan({m_test.id});
}

void VideoScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    m_cam->start(Lens::wide, true);
    // std::exchange clears the deferred flag as it reads it, so a waiting movie is played once on
    // this show.
    if (std::exchange(m_playWhenShown, false))
        playLatestMovie();
}

void VideoScreen::hideEvent(QHideEvent* event) {
    Page::hideEvent(event);
    m_cam->stop();
    // The player is only paused here; the next recording stops it through refreshButton.
    if (m_player)
        m_player->pause();
}

} // namespace velk
