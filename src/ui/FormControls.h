#pragma once

#include "Theme.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>

namespace velk {

// The small standard controls of forms and test screens, styled to fit (styleControl). Bind
// them to the store by connecting both ways, and set a control from the store only when its
// value differs, so the operator's typing is never disturbed.

// A one-line text field with a placeholder: borderless in a form row, or with a rounded border
// (the note field of a test card). Input hints (digits, upper case) are set as on any QLineEdit.
//     auto* code = new TextField(QStringLiteral("6-character pairing code from the PC"));
//     connect(code, &QLineEdit::textEdited, &store, &ResultStore::setPairingCode);
class TextField : public QLineEdit {
    Q_OBJECT

public:
    enum class Look { plain, roundedBorder };

    explicit TextField(const QString& placeholder = {}, Look look = Look::plain, QWidget* parent = nullptr);

    void setTextStyle(TextStyle style);
    // QLineEdit::setText, showing the start of the text when the field is not focused.
    void setText(const QString& text);

    // The whole placeholder fits in the field as it is now.
    bool placeholderFits() const;
    // Whether the field draws its placeholder; the placeholder text itself stays.
    void setPlaceholderShown(bool shown);
    bool isPlaceholderShown() const { return m_placeholderShown; }
    // Gives a plain field the rounded border, or takes it away again; a field made with the
    // rounded border keeps it.
    void setFramed(bool framed);
    bool isFramed() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyPlaceholderColour();

    Look m_look;
    bool m_placeholderShown = true;
};

class Label;

// A text field with its placeholder, when the field is too narrow for it, shown whole as a
// caption line under the field instead of cut short. It goes where the field would go:
//     m_number = new TextField(QStringLiteral("Number you may call (e.g. your own other phone)"));
//     column->addWidget(new CaptionedField(m_number));
class CaptionedField : public QWidget {
    Q_OBJECT

public:
    explicit CaptionedField(TextField* field, QWidget* parent = nullptr);

    TextField* field() const { return m_field; }
    Label* caption() const { return m_caption; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    TextField* m_field;
    Label* m_caption;
    bool m_fitting = false;
};

// A horizontal slider over a continuous range (0 to 1 by default). `setPosition` is the code
// setting it and signals nothing; every other change (the operator dragging, clicking or using
// the keys, or QSlider::setValue) emits `moved` with the new position.
class Slider : public QSlider {
    Q_OBJECT

public:
    explicit Slider(double minimum = 0, double maximum = 1, QWidget* parent = nullptr);

    double position() const;
    void setPosition(double position);

signals:
    void moved(double position);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    double m_minimum;
    double m_maximum;
    bool m_setting = false;
};

// A thin determinate progress bar: `setProgress(3, 14)`.
class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setProgress(int done, int total);
};

// An on/off switch with an optional title at the leading edge; `toggled(bool)` as for any
// checkable button.
class Toggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit Toggle(const QString& title = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // A long title wraps onto more lines instead of being cut.
    bool hasHeightForWidth() const override { return !text().isEmpty(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace velk
