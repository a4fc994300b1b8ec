#pragma once

#include <QImage>
#include <QStringList>
#include <memory>

namespace velk {

// Lines of printed English text in a picture, read by Tesseract. The engine and the thirty-odd
// libraries it needs live in a module of their own (velk_text_engine) that is loaded the first
// time a picture is read for text, so that starting the app does not load them.
class TextEngine {
public:
    virtual ~TextEngine() = default;

    // The lines of `gray` (Format_Grayscale8), from top to bottom, each trimmed; empty ones left out.
    virtual QStringList readLines(const QImage& gray) = 0;
};

// A new engine with the English data in `tessdataDirectory`; none when the module cannot be
// loaded or the data cannot be read.
std::unique_ptr<TextEngine> loadTextEngine(const QString& tessdataDirectory);

} // namespace velk

// The module's one entry point: a new engine, or null. Owned by the caller.
extern "C" velk::TextEngine* velkMakeTextEngine(const char* tessdataDirectory);
