#pragma once

#include "platform/Screen.h"
#include "results/TestStatus.h"

#include <QSizeF>
#include <QStringList>

namespace velk {

// The unanswered state of every question of the display questionnaire.
inline const QString notCheckedAnswer = QStringLiteral("Not checked");

// The answers of questions 2 to 4, in the order the pickers offer them.
const QStringList& trueToneAnswers();
const QStringList& colourAnswers();
const QStringList& touchAnswers();

// The four answers: question 1 from the store's parts-history answer, 2 to 4 from the card.
struct LcdAnswers {
    QString partDisplay = notCheckedAnswer;
    QString trueTone = notCheckedAnswer;
    QString colour = notCheckedAnswer;
    QString touch = notCheckedAnswer;
};

// The evidence for an original panel (`orig`) and for a copy (`copy`), with its texts in question
// order.
struct LcdScore {
    int orig = 0;
    int copy = 0;
    QStringList evidence;
};

struct LcdVerdict {
    QString text; // "Original", "Copy / aftermarket" or "Unknown", as the store's `lcd`
    TestStatus status;
};

LcdScore scoreAnswers(const LcdAnswers& answers);
LcdVerdict verdictFor(const LcdScore& score);
// Questions 2 to 4 answered, plus 2 for an answered parts history; a decision needs 2.
int answeredCount(const LcdAnswers& answers);
// "Result: Original (True Tone present, colours even)"
QString outcomeText(const LcdVerdict& verdict, const LcdScore& score);
// "Read by the app: 1170x2532 px, 120 Hz, wide colour (P3)"
QString readingLine(QSizeF nativeBounds, int framesPerSecond, DisplayGamut gamut);

} // namespace velk
