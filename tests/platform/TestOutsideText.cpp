/*
 * Tests cappedText, which shortens text to a length in UTF-16 units ending in an ellipsis. It also
 * tests isolatedText, which wraps text that could change its neighbours' direction between a pair
 * of isolate marks.
 */
#include "platform/OutsideText.h"
#include "support/TestMain.h"

// How outside text is cut and isolated before it is drawn.
class TestOutsideText : public QObject {
    Q_OBJECT

private slots:
    void cappedTextCutsAtACodePoint_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("maxLength");
        QTest::addColumn<QString>("shown");
        const QString face = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
        QTest::newRow("short") << QStringLiteral("iPhone OS 17.4") << qsizetype(20)
                               << QStringLiteral("iPhone OS 17.4");
        QTest::newRow("exactly the limit")
            << QStringLiteral("abcde") << qsizetype(5) << QStringLiteral("abcde");
        // The result is at most maxLength units, ellipsis included, so "abcdef" keeps four letters
        // and the ellipsis makes five.
        QTest::newRow("one over") << QStringLiteral("abcdef") << qsizetype(5) << QStringLiteral("abcd\u2026");
        // Keeping four units would end inside the two-unit pair, so the cut moves back before the
        // pair and the result is only four units long.
        QTest::newRow("surrogate pair at the cut") << (QStringLiteral("abc") + face + QStringLiteral("xyz"))
                                                   << qsizetype(5) << QStringLiteral("abc\u2026");
        // Here the pair fits within four units and is kept whole.
        QTest::newRow("surrogate pair before the cut")
            << (QStringLiteral("ab") + face + QStringLiteral("xyz")) << qsizetype(5)
            << (QStringLiteral("ab") + face + QStringLiteral("\u2026"));
        QTest::newRow("empty") << QString() << qsizetype(5) << QString();
    }

    void cappedTextCutsAtACodePoint() {
        QFETCH(QString, text);
        QFETCH(qsizetype, maxLength);
        QFETCH(QString, shown);
        QCOMPARE(velk::cappedText(text, maxLength), shown);
    }

    void longTextIsCappedByDefault() {
        // The one-argument form uses velk::maxShownTextLength as its limit.
        const QString shown = velk::cappedText(QString(16'000'000, u'o'));
        QCOMPARE(shown.size(), velk::maxShownTextLength);
        QVERIFY(shown.endsWith(u'\u2026'));
    }

    void isolatedTextWrapsWhatCouldMoveItsNeighbours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Latin letters, digits and punctuation leave text unchanged. Right-to-left letters,
        // Arabic digits, directional marks and overrides get U+2068 before them and U+2069 after
        // them.
        QTest::newRow("plain English")
            << QStringLiteral("Bob (shop 42), ok!") << QStringLiteral("Bob (shop 42), ok!");
        QTest::newRow("accented Latin") << QStringLiteral("Zoë") << QStringLiteral("Zoë");
        QTest::newRow("right-to-left override")
            << QStringLiteral("\u202eBob") << QStringLiteral("\u2068\u202eBob\u2069");
        QTest::newRow("Hebrew") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd")
                                << QStringLiteral("\u2068\u05e9\u05dc\u05d5\u05dd\u2069");
        QTest::newRow("Arabic digits")
            << QStringLiteral("\u0661\u0662") << QStringLiteral("\u2068\u0661\u0662\u2069");
        QTest::newRow("right-to-left mark")
            << QStringLiteral("a\u200fb") << QStringLiteral("\u2068a\u200fb\u2069");
        // A closing isolate with no opener is removed before wrapping, and an opener left open
        // gets its own close inside the wrapper, so the marks in the result pair up.
        QTest::newRow("stray closing isolate dropped")
            << QStringLiteral("\u2069\u202eBob") << QStringLiteral("\u2068\u202eBob\u2069");
        QTest::newRow("open isolate closed")
            << QStringLiteral("\u2067Bob") << QStringLiteral("\u2068\u2067Bob\u2069\u2069");
        QTest::newRow("balanced isolate kept")
            << QStringLiteral("\u2067a\u2069b") << QStringLiteral("\u2068\u2067a\u2069b\u2069");
        // A right-to-left letter beyond the Basic Multilingual Plane (Adlam).
        QTest::newRow("right-to-left supplementary letter")
            << QString::fromUtf8("\xf0\x9e\xa4\x80")
            << QString::fromUtf8("\xe2\x81\xa8\xf0\x9e\xa4\x80\xe2\x81\xa9");
    }

    void isolatedTextWrapsWhatCouldMoveItsNeighbours() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(velk::isolatedText(text), shown);
    }
};

VELK_TEST_MAIN(TestOutsideText)
#include "TestOutsideText.moc"
