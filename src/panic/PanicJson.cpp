#include "PanicJson.h"

#include <optional>

namespace velk::PanicJson {

namespace {

// Deeper nesting of objects and arrays is refused, so a crafted file cannot exhaust the stack; the
// limit is QJsonDocument's, so both take the same documents.
constexpr int maxNesting = 1024;

// A number written without an exponent and with at most this many digits is always a finite
// double that does not underflow; a longer one, or one with an exponent, is converted to find out.
constexpr qsizetype digitsAlwaysInRange = 300;

class Reader {
public:
    explicit Reader(QStringView text)
        : m_at(text.data())
        , m_end(text.data() + text.size()) {}

    QHash<QString, Member> document(std::initializer_list<QLatin1StringView> names) {
        QHash<QString, Member> members;
        // One byte order mark may open the text, as QJsonDocument allows.
        if (peek() == QChar::ByteOrderMark)
            ++m_at;
        skipWhitespace();
        bool ok = false;
        if (peek() == u'{')
            ok = object(0, &names, &members);
        else if (peek() == u'[')
            ok = value(0, nullptr);
        skipWhitespace();
        if (!ok || m_at != m_end)
            return {};
        return members;
    }

private:
    QChar peek() const { return m_at < m_end ? *m_at : QChar(); }

    bool consume(char16_t c) {
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    void skipWhitespace() {
        while (m_at < m_end && (*m_at == u' ' || *m_at == u'\n' || *m_at == u'\r' || *m_at == u'\t'))
            ++m_at;
    }

    bool literal(QLatin1StringView word) {
        if (m_end - m_at < word.size())
            return false;
        for (qsizetype i = 0; i < word.size(); ++i)
            if (m_at[i] != QLatin1Char(word[i]))
                return false;
        m_at += word.size();
        return true;
    }

    static int hexDigit(QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    }

    // A string, after its opening quote; decoded into `out` when given. As in QJsonDocument, any
    // character but the quote and the backslash stands for itself, control characters included.
    bool string(QString* out) {
        const QChar* runStart = m_at;
        while (m_at < m_end) {
            const char16_t c = m_at->unicode();
            if (c == u'"') {
                if (out)
                    out->append(QStringView(runStart, m_at));
                ++m_at;
                return true;
            }
            if (c != u'\\') {
                ++m_at;
                continue;
            }
            if (out)
                out->append(QStringView(runStart, m_at));
            if (++m_at == m_end)
                return false;
            char16_t decoded = 0;
            switch (m_at->unicode()) {
            case u'"':
                decoded = u'"';
                break;
            case u'\\':
                decoded = u'\\';
                break;
            case u'/':
                decoded = u'/';
                break;
            case u'b':
                decoded = u'\b';
                break;
            case u'f':
                decoded = u'\f';
                break;
            case u'n':
                decoded = u'\n';
                break;
            case u'r':
                decoded = u'\r';
                break;
            case u't':
                decoded = u'\t';
                break;
            case u'u': {
                if (m_end - m_at < 5)
                    return false;
                for (int i = 1; i <= 4; ++i) {
                    const int digit = hexDigit(m_at[i]);
                    if (digit < 0)
                        return false;
                    decoded = char16_t(decoded * 16 + digit);
                }
                m_at += 4;
                break;
            }
            default:
                // QJsonDocument takes any other ASCII character after a backslash as itself.
                if (m_at->unicode() >= 0x80)
                    return false;
                decoded = m_at->unicode();
            }
            if (out)
                out->append(QChar(decoded));
            ++m_at;
            runStart = m_at;
        }
        return false;
    }

    // How many digits were passed over.
    qsizetype digits() {
        const QChar* start = m_at;
        while (m_at < m_end && *m_at >= u'0' && *m_at <= u'9')
            ++m_at;
        return m_at - start;
    }

    // A number as QJsonDocument reads it: a minus, then a zero or digits, a point and digits, an
    // exponent and digits, each part optional; the text must then convert to a finite double that
    // does not underflow to zero ("1." and ".5" do, "1e400", "-" and "." do not).
    bool number() {
        const QChar* start = m_at;
        consume(u'-');
        qsizetype digitCount = consume(u'0') ? 1 : digits();
        if (consume(u'.'))
            digitCount += digits();
        bool exponent = false;
        if (consume(u'e') || consume(u'E')) {
            exponent = true;
            if (!consume(u'+'))
                consume(u'-');
            digits();
        }
        if (!exponent && digitCount > 0 && digitCount <= digitsAlwaysInRange)
            return true;
        bool converted = false;
        QStringView(start, m_at).toLatin1().toDouble(&converted);
        return converted;
    }

    bool array(int depth) {
        ++m_at; // '['
        skipWhitespace();
        if (consume(u']'))
            return true;
        for (;;) {
            if (!value(depth + 1, nullptr))
                return false;
            skipWhitespace();
            if (consume(u']'))
                return true;
            if (!consume(u','))
                return false;
            skipWhitespace();
        }
    }

    // An object; at the top level (`names` given) the named members are kept in `members`.
    bool object(int depth, const std::initializer_list<QLatin1StringView>* names,
                QHash<QString, Member>* members) {
        ++m_at; // '{'
        skipWhitespace();
        if (consume(u'}'))
            return true;
        for (;;) {
            if (!consume(u'"'))
                return false;
            QString key;
            if (!string(names ? &key : nullptr))
                return false;
            skipWhitespace();
            if (!consume(u':'))
                return false;
            skipWhitespace();
            bool wanted = false;
            if (names)
                for (QLatin1StringView name : *names)
                    wanted = wanted || key == name;
            if (wanted) {
                Member member;
                if (!value(depth + 1, &member))
                    return false;
                members->insert(key, std::move(member));
            } else if (!value(depth + 1, nullptr)) {
                return false;
            }
            skipWhitespace();
            if (consume(u'}'))
                return true;
            if (!consume(u','))
                return false;
            skipWhitespace();
        }
    }

    // A value at `depth` (the top-level document's is 0).
    bool value(int depth, Member* out) {
        if ((peek() == u'{' || peek() == u'[') && depth >= maxNesting)
            return false;
        const QChar* start = m_at;
        const auto done = [&](Member::Type type, bool keepText) {
            if (out) {
                out->type = type;
                if (keepText)
                    out->text = QStringView(start, m_at).toString();
            }
            return true;
        };
        switch (peek().unicode()) {
        case u'{':
            return object(depth, nullptr, nullptr) && done(Member::Type::object, false);
        case u'[':
            return array(depth) && done(Member::Type::array, false);
        case u'"':
            ++m_at;
            if (out) {
                out->type = Member::Type::string;
                return string(&out->text);
            }
            return string(nullptr);
        case u't':
            return literal(QLatin1StringView("true")) && done(Member::Type::boolean, true);
        case u'f':
            return literal(QLatin1StringView("false")) && done(Member::Type::boolean, true);
        case u'n':
            return literal(QLatin1StringView("null")) && done(Member::Type::null, false);
        default:
            return number() && done(Member::Type::number, true);
        }
    }

    const QChar* m_at;
    const QChar* m_end;
};

} // namespace

QHash<QString, Member> objectMembers(QStringView json, std::initializer_list<QLatin1StringView> names) {
    return Reader(json).document(names);
}

} // namespace velk::PanicJson
