#pragma once

#include "platform/MoviePlayer.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAudioDevice;
class QMediaPlayer;
class QVideoWidget;

namespace velk {

// Movies played with Qt Multimedia: a new media player for each movie, its sound on the device
// `output` names at that moment.
class QtMoviePlayer final : public MoviePlayer {
public:
    using OutputDevice = std::function<QAudioDevice()>;

    explicit QtMoviePlayer(OutputDevice output);
    ~QtMoviePlayer() override;

    QWidget* view() override;
    void play(const QUrl& file) override;
    void pause() override;
    void stop() override;
    QUrl source() const override { return m_source; }
    State state() const override;
    qint64 position() const override;
    QString errorString() const override;

private:
    OutputDevice m_output;
    // Owned by whoever placed it; deleted here if nobody did.
    QPointer<QVideoWidget> m_view;
    std::unique_ptr<QMediaPlayer> m_player;
    QUrl m_source;
};

} // namespace velk
