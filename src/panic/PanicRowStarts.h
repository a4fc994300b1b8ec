#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace velk {

// The lower-case texts one of which every match of `regex` begins with, the pattern being matched
// case-insensitively; empty when the pattern does not tell (a class, an optional part or an
// assertion first, too many texts, or syntax this reading does not follow).
QStringList matchStarts(const QString& regex);

// Where each signature row of the knowledge base can begin to match in a text, found in one pass
// for all rows: at the places where one of the row's starts is written, in any case. So a row whose
// starts are absent from a text is never scanned, and one whose starts are there is tried only at
// those places.
class PanicRowStarts {
public:
    // Where one row can begin in one text.
    struct Places {
        bool anywhere = false;    // the row has no starts: scan the whole text
        bool many = false;        // more than the limit: scan from the first offset on
        QList<qsizetype> offsets; // ascending; with `many`, only the first ones
    };

    // No rows: `rowCount()` is 0.
    PanicRowStarts() = default;
    // For rows with these starts (see matchStarts), in row order.
    explicit PanicRowStarts(const QList<QStringList>& starts);

    qsizetype rowCount() const { return m_rowCount; }

    // The places of every row in `text`, in row order; at most `limit` offsets are listed for one
    // row before it counts as `many`. None when `text` holds a lone surrogate, which the regular
    // expressions would not take as it stands.
    std::optional<QList<Places>> find(QStringView text, qsizetype limit) const;

private:
    struct Output {
        int row;
        int length;
    };

    qsizetype m_rowCount = 0;
    QList<bool> m_anywhere;         // by row
    unsigned char m_classes[128]{}; // character class of each ASCII code, 0: in no start
    int m_classCount = 1;
    // One state per prefix of a start: the next state for each class, and the starts that end
    // there (a range of m_outputs).
    std::vector<int> m_next;
    std::vector<int> m_outputBegin;
    std::vector<int> m_outputEnd;
    std::vector<Output> m_outputs;
};

} // namespace velk
