#pragma once

#include <QStringList>
#include <QWidget>

namespace velk {

// A segmented picker: one segment per option, the chosen one raised. Same value rules as
// MenuPicker: `setCurrentText` shows a value without a signal; a tap of the operator (or
// `pick`) emits `picked` with the option text. No choice is shown for an unknown text.
//     auto* judgement = new SegmentedPicker(lcdChoices);
//     judgement->setCurrentText(m_lcd);
//     connect(judgement, &SegmentedPicker::picked, this, [this](const QString& v) { m_lcd = v; });
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedPicker(const QStringList& options = {}, QWidget* parent = nullptr);

    QStringList options() const { return m_options; }
    void setOptions(const QStringList& options);
    QString currentText() const;
    int currentIndex() const { return m_current; }
    void setCurrentText(const QString& option);
    void pick(const QString& option);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void picked(const QString& option);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int segmentAt(const QPoint& pos) const;
    QRectF segmentRect(int index) const;

    QStringList m_options;
    int m_current = -1;
};

} // namespace velk
