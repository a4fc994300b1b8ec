#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace velk {

class ResultStore;

// What the IMEI screen makes of typed and scanned text, as plain functions.

// The ASCII digits 0 to 9 of `text`, in order, at most the first 15. Any other character (a
// letter, a blank, a hyphen, a full-width or Arabic-Indic digit, a digit carrying a combining
// mark) is dropped.
QString reduceIMEI(const QString& text);

// One asterisk for every character but the last four, then those four; a text of four characters
// or fewer comes back unchanged. A valid IMEI reads as eleven asterisks and its last four digits.
QString maskIMEI(const QString& text);

// Every valid IMEI in a recognised text, each once: first the standalone runs of 15 digits in text
// order, then the numbers printed in groups joined by single spaces or hyphens (a group of one
// digit never starts a number), in the order of their first group.
QStringList imeiCandidates(const QString& text);

// What the row under an IMEI field says about its text (leading and trailing blanks aside).
enum class ImeiValidity { none, valid, invalid };
ImeiValidity imeiValidity(const QString& text);

// The value of test 55 for the two IMEIs: "IMEI " and IMEI 1 masked, then " + IMEI 2" when the
// second is valid too.
QString imeiResultValue(const QString& imei1, const QString& imei2);

// The IMEI screen's dealings with the store while the screen exists: after every change of the
// store's IMEI 1 or IMEI 2 (typed or scanned, not when made) it reduces both texts, records test 55
// while IMEI 1 is valid or removes it while not, and saves. Scanned candidates fill the fields and
// leave a note for the scan sheet.
class ImeiEntry : public QObject {
    Q_OBJECT

public:
    explicit ImeiEntry(ResultStore& store, QObject* parent = nullptr);

    // Reduces both texts, records or removes test 55 and saves, whatever changed.
    void commitIMEIs();
    // Puts each new candidate into the first field that does not hold a valid IMEI; a number
    // already in a field is skipped, and so is everything once both fields are valid. Neither
    // saves nor records: the changed fields commit.
    void handleScanned(const QStringList& candidates);

    // The note about the last capture ("IMEI 1 captured: ***********1234"); empty before one.
    const QString& scanNote() const { return m_scanNote; }
    void setScanNote(const QString& note);

signals:
    void scanNoteChanged();

private:
    ResultStore& m_store;
    QString m_scanNote;
    bool m_committing = false;
};

} // namespace velk
