#include "PanicRowStarts.h"

#include <algorithm>
#include <deque>

namespace velk {

namespace {

// More starts than this and the row is scanned whole: the texts would be too many to be worth it.
constexpr qsizetype maxStarts = 64;

bool isAsciiAlphanumeric(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Reads a pattern for the texts its matches begin with. A part that this reading does not follow
// ends the texts there (they still begin every match); syntax that could change the meaning of
// what follows it (options, quoting, verbs, named or other groups, most escapes) makes the whole
// pattern unread.
class StartReader {
public:
    explicit StartReader(const QString& regex)
        : m_regex(regex) {}

    std::optional<QStringList> read() {
        const Texts texts = alternation();
        if (!m_ok || m_pos != m_regex.size())
            return std::nullopt;
        return texts.texts;
    }

private:
    // What a part of the pattern matches: every match begins with one of `texts`; with `whole`,
    // every match is one of them.
    struct Texts {
        QStringList texts;
        bool whole = true;
    };

    enum class Kind { literal, zeroWidth, group, other };
    struct Atom {
        Kind kind = Kind::other;
        QChar literal;
        Texts group;
        bool quantified = false;
    };

    QChar at(qsizetype pos) const { return pos < m_regex.size() ? m_regex[pos] : QChar(); }

    Texts alternation() {
        Texts result;
        for (;;) {
            const Texts branch = sequence();
            result.texts += branch.texts;
            result.whole = result.whole && branch.whole;
            if (!m_ok || at(m_pos) != u'|')
                break;
            ++m_pos;
        }
        result.texts.removeDuplicates();
        return result;
    }

    Texts sequence() {
        QStringList prefixes{QString()};
        bool growing = true;
        while (m_ok && m_pos < m_regex.size() && at(m_pos) != u'|' && at(m_pos) != u')') {
            const Atom atom = nextAtom();
            if (!m_ok || !growing)
                continue;
            if (atom.quantified) {
                growing = false;
                continue;
            }
            switch (atom.kind) {
            case Kind::zeroWidth:
                break; // a word boundary consumes nothing
            case Kind::literal:
                for (QString& prefix : prefixes)
                    prefix += atom.literal;
                break;
            case Kind::group: {
                if (prefixes.size() * atom.group.texts.size() > maxStarts) {
                    growing = false;
                    break;
                }
                QStringList joined;
                for (const QString& prefix : prefixes)
                    for (const QString& text : atom.group.texts)
                        joined.append(prefix + text);
                prefixes = joined;
                growing = atom.group.whole;
                break;
            }
            case Kind::other:
                growing = false;
                break;
            }
        }
        return {prefixes, growing};
    }

    Atom nextAtom() {
        Atom atom;
        const QChar c = at(m_pos);
        if (c == u'\\') {
            const QChar escaped = at(m_pos + 1);
            m_pos += 2;
            if (escaped.isNull()) {
                m_ok = false;
            } else if (escaped.unicode() < 0x80 && !isAsciiAlphanumeric(escaped)) {
                atom.kind = Kind::literal;
                atom.literal = escaped;
            } else if (escaped == u'b' || escaped == u'B') {
                atom.kind = Kind::zeroWidth;
            } else if (QStringView(u"dDsSwWhHvV").contains(escaped)) {
                atom.kind = Kind::other;
            } else {
                m_ok = false; // back references, \Q, \K, \x and the like
            }
        } else if (c == u'(') {
            if (at(m_pos + 1) == u'?' && at(m_pos + 2) == u':') {
                m_pos += 3;
            } else if (at(m_pos + 1) == u'?' || at(m_pos + 1) == u'*') {
                m_ok = false; // options, look-arounds, named groups, verbs
                return atom;
            } else {
                ++m_pos;
            }
            atom.kind = Kind::group;
            atom.group = alternation();
            if (at(m_pos) != u')')
                m_ok = false;
            ++m_pos;
        } else if (c == u'[') {
            skipClass();
        } else if (c == u'?' || c == u'*' || c == u'+') {
            m_ok = false; // nothing to repeat: not a valid pattern
        } else if (c.unicode() < 0x80 && !QStringView(u".^${}]").contains(c)) {
            atom.kind = Kind::literal;
            atom.literal = c;
            ++m_pos;
        } else {
            ++m_pos; // any character, an anchor, a brace, or a character beyond ASCII
        }
        if (m_ok)
            atom.quantified = skipQuantifier();
        return atom;
    }

    void skipClass() {
        ++m_pos;
        if (at(m_pos) == u'^')
            ++m_pos;
        if (at(m_pos) == u']')
            ++m_pos;
        while (m_pos < m_regex.size()) {
            const QChar c = at(m_pos);
            if (c == u'\\') {
                m_pos += 2;
            } else if (c == u'[' && QStringView(u":.=").contains(at(m_pos + 1))) {
                const QString close = QString(at(m_pos + 1)) + u']';
                const qsizetype end = m_regex.indexOf(close, m_pos + 2);
                m_pos = end < 0 ? m_pos + 1 : end + 2;
            } else if (c == u']') {
                ++m_pos;
                return;
            } else {
                ++m_pos;
            }
        }
        m_ok = false;
    }

    // Skips a quantifier after an atom, with its lazy or possessive mark; says whether there was one.
    bool skipQuantifier() {
        const QChar c = at(m_pos);
        if (c == u'?' || c == u'*' || c == u'+') {
            ++m_pos;
        } else if (c == u'{') {
            qsizetype end = m_pos + 1;
            while (at(end).isDigit() || at(end) == u',')
                ++end;
            if (at(end) != u'}' || end == m_pos + 1)
                return false; // a brace of its own, read as the next atom
            m_pos = end + 1;
        } else {
            return false;
        }
        if (at(m_pos) == u'?' || at(m_pos) == u'+')
            ++m_pos;
        return true;
    }

    const QString& m_regex;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace

QStringList matchStarts(const QString& regex) {
    // Quoting and options can change what any later character means, wherever they stand.
    if (regex.contains(QLatin1String("\\Q")) || regex.contains(QLatin1String("\\E")) ||
        regex.count(QLatin1String("(?")) != regex.count(QLatin1String("(?:")))
        return {};
    std::optional<QStringList> texts = StartReader(regex).read();
    if (!texts || texts->size() > maxStarts)
        return {};
    for (QString& text : *texts) {
        if (text.isEmpty())
            return {};
        for (QChar& c : text)
            c = QChar(asciiLower(c.unicode()));
    }
    // A text that begins with another one adds no place of its own.
    std::sort(texts->begin(), texts->end());
    texts->erase(std::unique(texts->begin(), texts->end()), texts->end());
    QStringList shortest;
    for (const QString& text : *texts)
        if (shortest.isEmpty() || !text.startsWith(shortest.last()))
            shortest.append(text);
    return shortest;
}

PanicRowStarts::PanicRowStarts(const QList<QStringList>& starts)
    : m_rowCount(starts.size()) {
    // A row is tried at its starts only when they are all plain ASCII texts.
    m_anywhere.resize(m_rowCount);
    for (qsizetype row = 0; row < m_rowCount; ++row) {
        bool usable = !starts[row].isEmpty();
        for (const QString& text : starts[row])
            usable = usable && !text.isEmpty() &&
                     std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        m_anywhere[row] = !usable;
    }

    // The characters of the starts, a letter's two cases in one class.
    for (qsizetype row = 0; row < m_rowCount; ++row) {
        if (m_anywhere[row])
            continue;
        for (const QString& text : starts[row])
            for (const QChar c : text) {
                const char16_t lower = asciiLower(c.unicode());
                if (m_classes[lower] == 0) {
                    const auto added = static_cast<unsigned char>(m_classCount++);
                    m_classes[lower] = added;
                    if (lower >= u'a' && lower <= u'z')
                        m_classes[lower - (u'a' - u'A')] = added;
                }
            }
    }

    // A trie of the starts, turned into a machine that reads each character once.
    const int classes = m_classCount;
    m_next.assign(size_t(classes), -1);
    std::vector<std::vector<Output>> own(1);
    for (qsizetype row = 0; row < m_rowCount; ++row) {
        if (m_anywhere[row])
            continue;
        for (const QString& text : starts[row]) {
            int state = 0;
            for (const QChar c : text) {
                const int cls = m_classes[asciiLower(c.unicode())];
                if (m_next[size_t(state * classes + cls)] < 0) {
                    m_next[size_t(state * classes + cls)] = int(own.size());
                    own.emplace_back();
                    m_next.resize(m_next.size() + size_t(classes), -1);
                }
                state = m_next[size_t(state * classes + cls)];
            }
            own[size_t(state)].push_back({int(row), int(text.size())});
        }
    }

    const size_t states = own.size();
    std::vector<int> fallback(states, 0); // the longest proper suffix that is also a prefix
    std::vector<int> order{0};
    std::deque<int> queue;
    for (int cls = 0; cls < classes; ++cls) {
        int& next = m_next[size_t(cls)];
        if (next < 0) {
            next = 0;
        } else {
            queue.push_back(next);
        }
    }
    while (!queue.empty()) {
        const int state = queue.front();
        queue.pop_front();
        order.push_back(state);
        for (int cls = 0; cls < classes; ++cls) {
            const int viaFallback = m_next[size_t(fallback[size_t(state)] * classes + cls)];
            int& next = m_next[size_t(state * classes + cls)];
            if (next < 0) {
                next = viaFallback;
            } else {
                fallback[size_t(next)] = viaFallback;
                queue.push_back(next);
            }
        }
    }

    // Each state's starts: its own and those of its fallback, which comes earlier in the order.
    m_outputBegin.assign(states, 0);
    m_outputEnd.assign(states, 0);
    for (const int state : order) {
        const int begin = int(m_outputs.size());
        m_outputs.insert(m_outputs.end(), own[size_t(state)].begin(), own[size_t(state)].end());
        if (state != 0) {
            const int from = fallback[size_t(state)];
            for (int i = m_outputBegin[size_t(from)]; i < m_outputEnd[size_t(from)]; ++i) {
                const Output inherited = m_outputs[size_t(i)];
                m_outputs.push_back(inherited);
            }
        }
        m_outputBegin[size_t(state)] = begin;
        m_outputEnd[size_t(state)] = int(m_outputs.size());
    }

    // Each next state as the offset of its row of the table, complemented when starts end there,
    // so that reading a character is one look-up and one test.
    for (int& next : m_next)
        next = m_outputBegin[size_t(next)] < m_outputEnd[size_t(next)] ? ~(next * classes) : next * classes;
}

std::optional<QList<PanicRowStarts::Places>> PanicRowStarts::find(QStringView text, qsizetype limit) const {
    QList<Places> places(m_rowCount);
    for (qsizetype row = 0; row < m_rowCount; ++row)
        places[row].anywhere = m_anywhere[row];
    std::vector<bool> unsorted(size_t(m_rowCount), false);
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    // With no rows the text is still read, to be checked.
    static const int rootOnly[] = {0};
    const int* table = m_next.empty() ? rootOnly : m_next.data();
    const unsigned char* classes = m_classes;
    int state = 0; // the offset of the state's row of the table
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        int cls = 0;
        if (c < 0x80) {
            cls = classes[c];
        } else if (c == u'\u212a') { // KELVIN SIGN, which matches k in any case
            cls = classes[u'k'];
        } else if (c == u'\u017f') { // LATIN SMALL LETTER LONG S, which matches s
            cls = classes[u's'];
        } else if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 == size || !QChar::isLowSurrogate(data[i + 1]))
                return std::nullopt;
            ++i;
        }
        state = table[state + cls];
        if (state >= 0)
            continue;
        state = ~state;
        const size_t reached = size_t(state / m_classCount);
        for (int out = m_outputBegin[reached]; out < m_outputEnd[reached]; ++out) {
            const Output output = m_outputs[size_t(out)];
            Places& row = places[output.row];
            const qsizetype start = i + 1 - output.length;
            if (row.many) {
                row.offsets.first() = std::min(row.offsets.first(), start);
                continue;
            }
            if (!row.offsets.isEmpty() && start < row.offsets.last())
                unsorted[size_t(output.row)] = true;
            row.offsets.append(start);
            if (row.offsets.size() > limit) {
                row.many = true;
                row.offsets = {*std::min_element(row.offsets.cbegin(), row.offsets.cend())};
            }
        }
    }
    for (qsizetype row = 0; row < m_rowCount; ++row)
        if (unsorted[size_t(row)] && !places[row].many)
            std::sort(places[row].offsets.begin(), places[row].offsets.end());
    return places;
}

} // namespace velk
