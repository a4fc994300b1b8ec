/*
 * Checks that no placeholder and no picker answer is elided on the home screen, on each registry
 * screen or on each guided step, at two phone window sizes. Each data row carries a factory that
 * builds one page. The test shows that page in a NavigationStack and settles the layouts. cutTexts
 * then walks its line edits and MenuPickers and reports every text that does not fit, using the
 * geometry the widgets use when painting.
 */
#include "app/AppScreens.h"
#include "app/ChecklistView.h"
#include "app/GuidedQCView.h"
#include "app/GuidedSteps.h"
#include "app/ScreenRegistry.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Label.h"
#include "ui/MenuPicker.h"
#include "ui/NavigationStack.h"
#include "ui/Page.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <functional>

// Every placeholder and every picker answer of the app's screens is shown whole in a phone-sized
// window: none is cut short with "...".
namespace {

using MakeScreen = std::function<velk::Page*(const velk::Environment&)>;

// Lets the layouts follow what changed, as the event loop would before the next paint.
void settleLayouts() {
    // A fixed eight rounds, so that layout requests posted by one pass can be handled by the next.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The room QLineEdit gives its placeholder, worked out as it paints it.
int placeholderRoom(const QLineEdit* edit) {
    // Builds the style option the way the line edit does before painting, so the style returns the
    // same contents rectangle.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    // A further 4 pixels of inner margin come off the width before the placeholder is drawn.
    return contents.width() - 4;
}

// A visible label inside `root` that shows `text` whole (wrapped).
bool shownInALabel(const QWidget* root, const QString& text) {
    for (const velk::Label* label : root->findChildren<velk::Label*>())
        if (label->isVisible() && label->text() == text && label->wordWrap())
            return true;
    return false;
}

// The answer of `picker` fits the place it is drawn in, and that place lies inside the picker.
bool answerFits(const velk::MenuPicker* picker) {
    const QComboBox* box = picker->comboBox();
    const QRect room = picker->answerRect();
    // The bounding rect is computed with word wrap inside the answer's room. The answer fits only
    // if that rect stays within the room, and the combo box must also lie inside the picker.
    const QRect needed = box->fontMetrics().boundingRect(
        room, Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, box->currentText());
    return room.contains(needed) && picker->rect().contains(box->geometry());
}

// The texts of `root` that are cut short.
QStringList cutTexts(QWidget* root) {
    QStringList cut;
    for (const QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        const QString placeholder = edit->placeholderText();
        // Placeholders are drawn only in visible, empty edits, so any other edit is skipped.
        if (!edit->isVisible() || placeholder.isEmpty() || !edit->text().isEmpty())
            continue;
        // A fully transparent placeholder colour means the edit hides its placeholder, so the text
        // must appear in a wrapped, visible label instead.
        if (edit->palette().color(QPalette::PlaceholderText).alpha() == 0) {
            if (!shownInALabel(root, placeholder))
                cut.append(QStringLiteral("placeholder shown nowhere: ") + placeholder);
            continue;
        }
        // elidedText returns the text unchanged only when it fits in the given width.
        if (edit->fontMetrics().elidedText(placeholder, Qt::ElideRight, placeholderRoom(edit)) != placeholder)
            cut.append(QStringLiteral("placeholder: ") + placeholder);
    }
    for (velk::MenuPicker* picker : root->findChildren<velk::MenuPicker*>()) {
        if (!picker->isVisible())
            continue;
        // Each option is tried in turn, with layouts settled after each change, and then the
        // original choice is restored. This leaves the page as it was for the rest of the walk.
        const QString chosen = picker->currentText();
        for (const QString& option : picker->options()) {
            picker->setCurrentText(option);
            settleLayouts();
            if (!answerFits(picker))
                cut.append(QStringLiteral("answer of \"") + picker->title() + QStringLiteral("\": ") +
                           option);
        }
        picker->setCurrentText(chosen);
        settleLayouts();
    }
    return cut;
}

} // namespace

Q_DECLARE_METATYPE(MakeScreen)

class TestTextsFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void noPlaceholderOrAnswerIsCut_data() {
        QTest::addColumn<MakeScreen>("make");
        QTest::addColumn<QSize>("size");
        // Each row name gets an " at W x H" suffix so names stay unique across the two sizes.
        for (const QSize size : {QSize(390, 844), QSize(360, 640)}) {
            const QByteArray at =
                " at " + QByteArray::number(size.width()) + " x " + QByteArray::number(size.height());
            QTest::newRow("home" + at)
                << MakeScreen([](const velk::Environment& env) { return new velk::ChecklistView(env); })
                << size;
            for (const velk::ScreenEntry& entry : velk::screenRegistry()) {
                // The guided screen is skipped here and covered by the loop below, one row per
                // step.
                if (entry.id == velk::ScreenId::Guided)
                    continue;
                QTest::newRow((entry.title.toUtf8() + at).constData()) << MakeScreen(entry.make) << size;
            }
            for (int step = 0; step < velk::guidedStepCount(); ++step)
                QTest::newRow(("guided step " + QByteArray::number(step) + at).constData())
                    << MakeScreen(
                           [step](const velk::Environment& env) { return new velk::GuidedQCView(env, step); })
                    << size;
        }
    }

    void noPlaceholderOrAnswerIsCut() {
        QFETCH(MakeScreen, make);
        QFETCH(QSize, size);
        velk::TestEnvironment t;
        t.env.makeScreen = velk::makeAppScreen;
        velk::Page* page = make(t.env);
        velk::NavigationStack stack(page);
        stack.resize(size);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        settleLayouts();
        // Only the page is searched, not the stack's own chrome.
        const QStringList cut = cutTexts(page);
        // On failure the message lists every cut text, separated by semicolons.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

VELK_TEST_MAIN(TestTextsFit)
#include "TestTextsFit.moc"
