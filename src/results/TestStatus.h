#pragma once

#include <QString>
#include <optional>

namespace velk {

// The verdict of a test. The app itself never records `unsupported` or `blocked`; they exist for
// saved state and display.
enum class TestStatus { pass, fail, na, unsupported, inconclusive, blocked };

// How a result was obtained.
enum class TestMethod { automated, operatorConfirmed };

// The stored texts ("NOT_APPLICABLE", "apk-automated", ...).
QString rawValue(TestStatus status);
QString rawValue(TestMethod method);

// Exact, case-sensitive conversions from a stored text; none for any other text.
std::optional<TestStatus> testStatusFromRaw(const QString& text);
std::optional<TestMethod> testMethodFromRaw(const QString& text);

} // namespace velk
