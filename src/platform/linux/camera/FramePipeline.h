#pragma once

#include "platform/CodeScanner.h"
#include "platform/linux/camera/OneInFlight.h"

#include <QImage>
#include <functional>
#include <memory>

class QVideoFrame;

namespace velk {

// Decodes camera pictures one at a time off the main thread (a camera frame is also converted to a
// picture there). A picture that arrives while the previous one is still being decoded is dropped,
// so a slow decoder never builds a queue; the items of each decoded picture come back on the thread
// the pipeline lives on.
class FramePipeline : public QObject {
    Q_OBJECT

public:
    using Decoder = std::function<QList<ScannedItem>(const QImage&)>;

    explicit FramePipeline(Decoder decoder, QObject* parent = nullptr);
    ~FramePipeline() override;

    // Starts decoding `picture`; false (and nothing done) while a decode is under way.
    bool submit(const QImage& picture);
    // As above, for a camera frame; a frame that gives no picture decodes to no items.
    bool submit(const QVideoFrame& frame);
    bool isBusy() const { return m_decodes.isBusy(); }
    // The decode under way, if any, reports nothing when it ends.
    void discardPending() { m_decodes.discardPending(); }

signals:
    void decoded(const QList<velk::ScannedItem>& items);

private:
    // Shared with the worker, which may still run after the pipeline is gone.
    std::shared_ptr<Decoder> m_decoder;
    OneInFlight<QList<ScannedItem>> m_decodes;
};

} // namespace velk
