// The text engine module: Tesseract behind TextEngine, loaded by loadTextEngine on first use.

#include "platform/linux/scanning/TextEngine.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace velk {

namespace {

class TesseractEngine final : public TextEngine {
public:
    bool init(const char* tessdataDirectory) {
        // The engine prints its own diagnostics unless told where to put them.
        m_api.SetVariable("debug_file", "/dev/null");
        if (m_api.Init(tessdataDirectory, "eng", tesseract::OEM_LSTM_ONLY) != 0)
            return false;
        m_api.SetPageSegMode(tesseract::PSM_AUTO);
        return true;
    }

    ~TesseractEngine() override { m_api.End(); }

    QStringList readLines(const QImage& gray) override {
        m_api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
        // A camera picture has no resolution of its own; a label seen at reading distance is near this.
        m_api.SetSourceResolution(300);
        QStringList lines;
        if (m_api.Recognize(nullptr) == 0) {
            std::unique_ptr<tesseract::ResultIterator> line(m_api.GetIterator());
            if (line) {
                do {
                    const std::unique_ptr<char[]> utf8(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
                    const QString transcript = utf8 ? QString::fromUtf8(utf8.get()).trimmed() : QString();
                    if (!transcript.isEmpty())
                        lines.append(transcript);
                } while (line->Next(tesseract::RIL_TEXTLINE));
            }
        }
        m_api.Clear();
        return lines;
    }

private:
    tesseract::TessBaseAPI m_api;
};

} // namespace

} // namespace velk

extern "C" Q_DECL_EXPORT velk::TextEngine* velkMakeTextEngine(const char* tessdataDirectory) {
    auto engine = std::make_unique<velk::TesseractEngine>();
    return engine->init(tessdataDirectory) ? engine.release() : nullptr;
}
