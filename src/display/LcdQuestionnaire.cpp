/*
 * Turns the four display answers into a verdict and the texts the card shows. scoreAnswers adds
 * points for an original or a copy. verdictFor picks one of three verdicts from those totals, and
 * outcomeText joins that verdict with the evidence. The answer lists and the string tests in
 * scoreAnswers must stay in step: if an answer is renamed in a list, it stops scoring unless its
 * test here changes too.
 */
#include "LcdQuestionnaire.h"

namespace velk {

const QStringList& trueToneAnswers() {
    static const QStringList answers{notCheckedAnswer, QStringLiteral("Present"), QStringLiteral("Missing")};
    return answers;
}

const QStringList& colourAnswers() {
    static const QStringList answers{notCheckedAnswer, QStringLiteral("Even and vivid"),
                                     QStringLiteral("Uneven / washed out")};
    return answers;
}

const QStringList& touchAnswers() {
    static const QStringList answers{notCheckedAnswer, QStringLiteral("Smooth and accurate"),
                                     QStringLiteral("Laggy / ghost touches")};
    return answers;
}

// The parts history weighs 3 and each other question 1, and a question left at notCheckedAnswer
// adds nothing. Example: Unknown Part with colours even gives copy 3, orig 1.
LcdScore scoreAnswers(const LcdAnswers& answers) {
    LcdScore score;
    if (answers.partDisplay.startsWith(QLatin1String("Genuine"))) {
        score.orig = 3;
        score.evidence << QStringLiteral("Apple parts history: genuine");
    } else if (answers.partDisplay.startsWith(QLatin1String("Unknown"))) {
        score.copy = 3;
        score.evidence << QStringLiteral("Apple parts history: Unknown Part");
    }
    if (answers.trueTone == QLatin1String("Present")) {
        ++score.orig;
        score.evidence << QStringLiteral("True Tone present");
    } else if (answers.trueTone == QLatin1String("Missing")) {
        ++score.copy;
        score.evidence << QStringLiteral("True Tone missing");
    }
    if (answers.colour == QLatin1String("Even and vivid")) {
        ++score.orig;
        score.evidence << QStringLiteral("colours even");
    } else if (answers.colour.startsWith(QLatin1String("Uneven"))) {
        ++score.copy;
        score.evidence << QStringLiteral("colours uneven");
    }
    if (answers.touch.startsWith(QLatin1String("Smooth"))) {
        ++score.orig;
        score.evidence << QStringLiteral("touch good");
    } else if (answers.touch.startsWith(QLatin1String("Laggy"))) {
        ++score.copy;
        score.evidence << QStringLiteral("touch poor");
    }
    return score;
}

// Example: copy 3, orig 1 is a copy; orig 4, copy 0 is original; orig 3, copy 1 (genuine part,
// laggy touch) fits neither rule and is Unknown.
LcdVerdict verdictFor(const LcdScore& score) {
    if (score.copy >= 2 && score.orig < score.copy)
        return {QStringLiteral("Copy / aftermarket"), TestStatus::fail};
    if (score.copy == 0 && score.orig >= 2)
        return {QStringLiteral("Original"), TestStatus::pass};
    return {QStringLiteral("Unknown"), TestStatus::inconclusive};
}

// An answered parts history alone reaches the 2 a decision needs, even when its text starts with
// neither Genuine nor Unknown and so scores nothing.
int answeredCount(const LcdAnswers& answers) {
    int count = 0;
    for (const QString* answer : {&answers.trueTone, &answers.colour, &answers.touch})
        if (*answer != notCheckedAnswer)
            ++count;
    if (answers.partDisplay != notCheckedAnswer)
        count += 2;
    return count;
}

QString outcomeText(const LcdVerdict& verdict, const LcdScore& score) {
    return QStringLiteral("Result: ") + verdict.text + QStringLiteral(" (") +
           score.evidence.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The integer casts cut the size to whole pixels rather than rounding it.
QString readingLine(QSizeF nativeBounds, int framesPerSecond, DisplayGamut gamut) {
    return QStringLiteral("Read by the app: ") + QString::number(qint64(nativeBounds.width())) +
           QLatin1Char('x') + QString::number(qint64(nativeBounds.height())) + QStringLiteral(" px, ") +
           QString::number(framesPerSecond) + QStringLiteral(" Hz, ") +
           (gamut == DisplayGamut::p3 ? QStringLiteral("wide colour (P3)")
                                      : QStringLiteral("standard colour (sRGB)"));
}

} // namespace velk
