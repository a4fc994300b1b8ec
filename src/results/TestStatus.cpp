/*
 * Converts statuses and methods to and from their stored texts. Each enum has one pair table,
 * which is searched linearly in both directions, so a text is defined in one place only.
 */
#include "TestStatus.h"

#include <array>
#include <utility>

namespace velk {

namespace {

// The stored texts differ from the chip labels: na is stored as "NOT_APPLICABLE" but shown as
// "N/A".
constexpr std::array<std::pair<TestStatus, const char*>, 6> statusTexts{{
    {TestStatus::pass, "PASS"},
    {TestStatus::fail, "FAIL"},
    {TestStatus::na, "NOT_APPLICABLE"},
    {TestStatus::unsupported, "UNSUPPORTED"},
    {TestStatus::inconclusive, "INCONCLUSIVE"},
    {TestStatus::blocked, "BLOCKED"},
}};

constexpr std::array<std::pair<TestMethod, const char*>, 2> methodTexts{{
    {TestMethod::automated, "apk-automated"},
    {TestMethod::operatorConfirmed, "apk-operator-confirmed"},
}};

template <typename Enum, std::size_t N>
QString textOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value) {
    for (const auto& [entry, text] : table) {
        if (entry == value)
            return QString::fromLatin1(text);
    }
    // Only for a value that is missing from the table; the caller then gets an empty string.
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const std::array<std::pair<Enum, const char*>, N>& table, const QString& text) {
    for (const auto& [entry, stored] : table) {
        // The match is exact: "pass" or " PASS" gives no status.
        if (text == QLatin1String(stored))
            return entry;
    }
    return std::nullopt;
}

} // namespace

QString rawValue(TestStatus status) {
    return textOf(statusTexts, status);
}

QString rawValue(TestMethod method) {
    return textOf(methodTexts, method);
}

std::optional<TestStatus> testStatusFromRaw(const QString& text) {
    return valueOf(statusTexts, text);
}

std::optional<TestMethod> testMethodFromRaw(const QString& text) {
    return valueOf(methodTexts, text);
}

} // namespace velk
