#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace velk {

// Plays movie files, picture and sound, for one screen. The picture shows in the player's view,
// which the screen places among its own widgets; the player must go before the view does. Used on
// the main thread.
class MoviePlayer {
public:
    enum class State { stopped, playing, paused };

    virtual ~MoviePlayer() = default;

    // The picture; black while nothing plays.
    virtual QWidget* view() = 0;

    // Plays the movie at `file` from its start, read afresh (a file of the same name may hold a new
    // movie); whatever played before stops.
    virtual void play(const QUrl& file) = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    // The movie last given to `play`; empty before.
    virtual QUrl source() const = 0;
    virtual State state() const = 0;
    // How far the movie has played, in milliseconds.
    virtual qint64 position() const = 0;
    // Why the movie does not play; empty while nothing went wrong.
    virtual QString errorString() const = 0;
};

} // namespace velk
