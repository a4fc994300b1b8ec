#pragma once

#include "results/Catalogue.h"
#include "results/Environment.h"
#include "ui/Page.h"

#include <memory>

namespace velk {

class AbsentPartLine;
class Button;
class CamHeader;
class CamLab;
class Label;
class MoviePlayer;
class TestCard;

// The video test: a five-second movie with the rear main camera and the microphone, played back as
// soon as it is finished so that the operator can judge picture and sound. Each finished recording
// is played and marks the test; a failed one plays nothing, says why and marks the test. A movie
// that ends while the window is minimised is played when it is restored. Without the camera or the
// microphone the screen shows the absent line of the missing part beside a disabled record button.
class VideoScreen : public Page {
    Q_OBJECT

public:
    VideoScreen(const Environment& env, const QTest& test, QWidget* parent = nullptr);
    ~VideoScreen() override;

    CamLab& cam() const { return *m_cam; }
    CamHeader* header() const { return m_header; }
    Button* recordButton() const { return m_record; }
    // The player of the finished recordings; null before the first.
    MoviePlayer* player() const { return m_player.get(); }
    // Where the player's picture shows; hidden before the first recording is played.
    QWidget* playerView() const { return m_playerView; }
    TestCard* card() const { return m_card; }
    Label* failureLabel() const { return m_failure; }
    // The missing camera's line, or else the missing microphone's.
    AbsentPartLine* absentLine() const { return m_absent; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void record();
    void refreshButton();
    void playLatestMovie();
    void showFailure();
    void showAbsentParts();
    // Whether the operator can see the screen now (shown, and its window not minimised).
    bool onScreen() const;

    const QTest m_test;
    const Environment m_env;
    CamLab* m_cam;
    CamHeader* m_header = nullptr;
    Button* m_record = nullptr;
    QWidget* m_playerView = nullptr;
    TestCard* m_card = nullptr;
    Label* m_failure = nullptr;
    AbsentPartLine* m_absent = nullptr;
    std::unique_ptr<MoviePlayer> m_player;
    // A finished movie waits for the screen to be on screen again.
    bool m_playWhenShown = false;
};

} // namespace velk
