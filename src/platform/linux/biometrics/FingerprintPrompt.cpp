/*
 * Builds the modal fingerprint dialog as one column: the app's reason, an instruction to touch the
 * reader, and a lone Cancel button whose rejection closes the dialog as rejected.
 */
#include "platform/linux/biometrics/FingerprintPrompt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velk {

namespace {

QLabel* plainLabel(const QString& text) {
    auto* label = new QLabel(text);
    // Plain text, so a reason with markup-like characters shows exactly as the app wrote it rather
    // than being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

FingerprintPrompt::FingerprintPrompt(const QString& reason, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("fingerprintPrompt"));
    setWindowTitle(QStringLiteral("Fingerprint"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(plainLabel(reason));
    column->addWidget(plainLabel(QStringLiteral("Touch the fingerprint reader.")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

} // namespace velk
