/*
 * Reports a refusal on standard error and then in a blocking critical message box, which can close
 * itself for automated runs.
 */
#include "StartRefusal.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace velk {

namespace {

void writeLine(std::FILE* stream, const QString& line) {
    std::fputs((line + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

void tellRefusal(const QString& sentence) {
    writeLine(stderr, sentence);
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), sentence,
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    if (qEnvironmentVariableIsSet("VELK_CLOSE_ALERTS")) {
        // A zero-delay timer runs inside exec's event loop, so the text is printed and the box
        // closed only once it is up.
        QTimer::singleShot(0, &box, [&box] {
            if (box.isVisible())
                writeLine(stdout, QStringLiteral("alert: ") + box.text());
            box.done(QMessageBox::Ok);
        });
    }
    box.exec();
}

} // namespace velk
