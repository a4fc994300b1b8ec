#include "PanicJson.h"

#include <optional>

namespace velk::PanicJson {

namespace {

// Deeper nesting is refused, so a crafted file cannot exhaust the stack.
constexpr int maxDepth = 512;

class Reader {
public:
    explicit Reader(QStringView text)
        : m_at(text.data())
        , m_end(text.data() + text.size()) {}

    QHash<QString, Member> document(std::initializer_list<QLatin1StringView> names) {
        QHash<QString, Member> members;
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

    // A string, after its opening quote; decoded into `out` when given.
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
            if (c < 0x20)
                return false;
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
                return false;
            }
            if (out)
                out->append(QChar(decoded));
            ++m_at;
            runStart = m_at;
        }
        return false;
    }

    bool digits() {
        const QChar* start = m_at;
        while (m_at < m_end && *m_at >= u'0' && *m_at <= u'9')
            ++m_at;
        return m_at > start;
    }

    bool number() {
        consume(u'-');
        if (!consume(u'0') && !digits())
            return false;
        if (consume(u'.') && !digits())
            return false;
        if (consume(u'e') || consume(u'E')) {
            if (!consume(u'+'))
                consume(u'-');
            if (!digits())
                return false;
        }
        return true;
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

    bool value(int depth, Member* out) {
        if (depth > maxDepth)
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
