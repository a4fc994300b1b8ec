#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <utility>
#include <vector>

namespace velk {

class ResultStore;

// What the multi-touch test knows without pixels: the fingers on the screen, numbered in the
// order they landed (fingers landing in the same event in the order given), how many are down
// now and the most seen at once, and the verdict: a pass recorded by itself at five fingers, or
// a fail with the best count on "Quit", recorded once.
class MultiTouch {
public:
    static constexpr int required = 5;

    // A finger: the input device it comes from and its number there.
    using TouchId = std::pair<const void*, int>;
    struct Touch {
        TouchId id;
        QPointF position;
    };
    // The numbered disc of a finger.
    struct Dot {
        TouchId id;
        int number;
        QPointF centre;
    };

    explicit MultiTouch(ResultStore& store);

    // Fingers that land: each is followed from now on; the discs are renumbered and placed.
    void touchesBegan(const QList<Touch>& touches);
    // Fingers that move; one that never landed is ignored. The discs are renumbered and placed.
    void touchesMoved(const QList<Touch>& touches);
    // Fingers lifted or cancelled: their discs go, the others keep their numbers for now.
    void touchesEnded(const QList<TouchId>& ids);
    // Every finger is gone (the system took the touches away).
    void cancelAll();

    const std::vector<Dot>& dots() const { return m_dots; }
    int current() const { return m_current; }
    int maxSeen() const { return m_maxSeen; }
    // The pass has been recorded.
    bool done() const { return m_done; }
    // A verdict has been recorded (the pass, or the fail of "Quit").
    bool recorded() const { return m_recorded; }

    // "Quit" or "Done": records the fail with the best count unless a verdict was recorded already.
    void quit();

    QString countText() const;
    QString bannerText() const;
    QString buttonTitle() const;

private:
    void redraw();
    void report(int count);
    void recordResult();

    ResultStore& m_store;
    std::vector<Touch> m_live; // in landing order
    std::vector<Dot> m_dots;
    int m_current = 0;
    int m_maxSeen = 0;
    bool m_done = false;
    bool m_recorded = false;
};

} // namespace velk
