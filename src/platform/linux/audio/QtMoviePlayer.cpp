/*
 * Plays movie files through Qt Multimedia into one video widget kept for the object's life, with a
 * new QMediaPlayer for each `play`. The audio device comes from `m_output` when set, else the
 * system default, and is chosen again at each play.
 */
#include "platform/linux/audio/QtMoviePlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoWidget>

namespace velk {

QtMoviePlayer::QtMoviePlayer(OutputDevice output)
    : m_output(std::move(output))
    , m_view(new QVideoWidget) {}

QtMoviePlayer::~QtMoviePlayer() {
    // The player goes first, since it renders into `m_view`.
    m_player.reset();
    // Deleted here only while it has no parent; a parent deletes it otherwise.
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget* QtMoviePlayer::view() {
    return m_view;
}

void QtMoviePlayer::play(const QUrl& file) {
    // A player of its own for each movie: one that has read a file keeps what it read.
    m_player.reset();
    m_source = file;
    m_player = std::make_unique<QMediaPlayer>();
    // Chosen at each play, so a change of device takes effect on the next movie.
    const QAudioDevice device = m_output ? m_output() : QMediaDevices::defaultAudioOutput();
    // The audio output is a child of the player and goes with it.
    m_player->setAudioOutput(new QAudioOutput(device, m_player.get()));
    m_player->setVideoOutput(m_view.get());
    m_player->setSource(file);
    m_player->play();
}

void QtMoviePlayer::pause() {
    if (m_player)
        m_player->pause();
}

void QtMoviePlayer::stop() {
    if (m_player)
        m_player->stop();
}

MoviePlayer::State QtMoviePlayer::state() const {
    // No player yet reads as stopped, like a stopped one.
    if (!m_player)
        return State::stopped;
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return State::playing;
    case QMediaPlayer::PausedState:
        return State::paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return State::stopped;
}

qint64 QtMoviePlayer::position() const {
    return m_player ? m_player->position() : 0;
}

QString QtMoviePlayer::errorString() const {
    return m_player ? m_player->errorString() : QString();
}

} // namespace velk
