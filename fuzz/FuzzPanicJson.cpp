// The panic reports' one-pass JSON checker against QJsonDocument: on every text small enough for
// both, it accepts exactly what QJsonDocument accepts and decodes the named members to
// the same values.
#include "FuzzCheck.h"
#include "panic/PanicJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

using velk::PanicJson::Member;
using namespace Qt::StringLiterals;

constexpr qsizetype maxSize = 64 * 1024;

const std::initializer_list<QLatin1StringView> names = {"a"_L1, "b"_L1, "v"_L1, "product"_L1, ""_L1};

Member::Type typeOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return Member::Type::string;
    case QJsonValue::Double:
        return Member::Type::number;
    case QJsonValue::Bool:
        return Member::Type::boolean;
    case QJsonValue::Object:
        return Member::Type::object;
    case QJsonValue::Array:
        return Member::Type::array;
    default:
        return Member::Type::null;
    }
}

// The checker's member holds what QJsonDocument read.
bool sameValue(const Member& member, const QJsonValue& value) {
    if (member.type != typeOf(value))
        return false;
    switch (member.type) {
    case Member::Type::string:
        return member.text == value.toString();
    case Member::Type::boolean:
        return member.text == (value.toBool() ? u"true"_s : u"false"_s);
    case Member::Type::number:
        return member.text.toDouble() == value.toDouble();
    default:
        return true;
    }
}

// One document through both readers.
void compare(const QString& text) {
    const QHash<QString, Member> members = velk::PanicJson::objectMembers(text, names);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        FUZZ_CHECK(members.isEmpty());
        return;
    }
    const QJsonObject object = document.object();
    for (const QLatin1StringView name : names) {
        const auto member = members.constFind(name);
        FUZZ_CHECK(object.contains(name) == (member != members.cend()));
        if (member != members.cend())
            FUZZ_CHECK(sameValue(*member, object.value(name)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    if (bytes.size() > maxSize)
        return 0;
    // Reports are read as UTF-8 text, and QJsonDocument reads UTF-8: only valid UTF-8 compares.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return 0;
    // As a document, as a report's header line and body, and as a member value, so that every kind
    // of value is compared, not only what a document may be.
    compare(text);
    if (const qsizetype lineFeed = text.indexOf(u'\n'); lineFeed >= 0) {
        compare(text.left(lineFeed));
        compare(text.mid(lineFeed + 1));
    }
    compare(u"{\"v\":"_s + text + u'}');
    return 0;
}
