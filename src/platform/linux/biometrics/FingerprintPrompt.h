#pragma once

#include <QDialog>

namespace velk {

// What the system shows while a fingerprint is verified, as a phone shows its biometric prompt:
// the app's reason, what to do and "Cancel". Modal, so nothing else is tapped meanwhile. Its
// `rejected` signal says the user cancelled.
class FingerprintPrompt : public QDialog {
    Q_OBJECT

public:
    explicit FingerprintPrompt(const QString& reason, QWidget* parent = nullptr);
};

} // namespace velk
