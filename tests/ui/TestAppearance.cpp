/*
 * Checks how the UI layer looks and lays out: each test builds widgets on a QApplication carrying
 * the app style, shows them offscreen and checks either their properties (fonts, colours, size
 * hints, cursor, focus) or single pixels sampled from grabbed images. The gallery test only
 * renders, for a person to inspect.
 */
#include "support/TestMain.h"
#include "ui/Alert.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/ImageView.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/LinkRow.h"
#include "ui/ListSection.h"
#include "ui/MenuPicker.h"
#include "ui/NavigationStack.h"
#include "ui/RoundedBox.h"
#include "ui/SegmentedPicker.h"
#include "ui/Sheet.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFontInfo>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

// The look of the layer: the text styles, and lists, controls and overlays drawn for real. The
// pictures are written next to the test (build/.../tests/ui/*.png) for a person to look at.
namespace {

QImage grab(QWidget& widget, const QString& name) {
    // Processing events before grabbing lets pending layouts settle, so the picture shows the
    // final geometry; the image is then saved by name in the executable's directory and returned.
    QCoreApplication::processEvents(); // pending layouts
    const QImage image = widget.grab().toImage();
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    return image;
}

// The rows of `image` at column `x` that have the colour `colour`.
QList<int> rowsOfColour(const QImage& image, int x, const QColor& colour) {
    // Colours are compared exactly, so a row counts only where the pixel is that very colour; an
    // antialiased or blended pixel is not counted.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == colour)
            rows.append(y);
    return rows;
}

} // namespace

class TestAppearance : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test, so each font and colour compared below comes from the app style
    // rather than from the platform default.
    void initTestCase() { velk::applyAppStyle(*qApp); }

    // One row per text style with its pixel size and weight; only headline is DemiBold, and every
    // other style is Normal.
    void textStylesHaveTheirSizes_data() {
        QTest::addColumn<velk::TextStyle>("style");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("weight");
        QTest::newRow("large title") << velk::TextStyle::largeTitle << 34 << int(QFont::Normal);
        QTest::newRow("title") << velk::TextStyle::title << 28 << int(QFont::Normal);
        QTest::newRow("title 2") << velk::TextStyle::title2 << 22 << int(QFont::Normal);
        QTest::newRow("title 3") << velk::TextStyle::title3 << 20 << int(QFont::Normal);
        QTest::newRow("headline") << velk::TextStyle::headline << 17 << int(QFont::DemiBold);
        QTest::newRow("body") << velk::TextStyle::body << 17 << int(QFont::Normal);
        QTest::newRow("callout") << velk::TextStyle::callout << 16 << int(QFont::Normal);
        QTest::newRow("subheadline") << velk::TextStyle::subheadline << 15 << int(QFont::Normal);
        QTest::newRow("footnote") << velk::TextStyle::footnote << 13 << int(QFont::Normal);
        QTest::newRow("caption") << velk::TextStyle::caption << 12 << int(QFont::Normal);
        QTest::newRow("caption 2") << velk::TextStyle::caption2 << 11 << int(QFont::Normal);
    }

    void textStylesHaveTheirSizes() {
        QFETCH(velk::TextStyle, style);
        QFETCH(int, pixels);
        QFETCH(int, weight);
        const QFont font = velk::textFont(style);
        QCOMPARE(font.pixelSize(), pixels);
        QCOMPARE(int(font.weight()), weight);
        // QFontInfo gives the family actually resolved, not the one requested, so this fails when
        // DejaVu Sans is not installed on the machine.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
        // The bold variant keeps the style's pixel size; only its weight changes, to Bold.
        QCOMPARE(velk::textFont(style, velk::FontWeight::bold).pixelSize(), pixels);
        QCOMPARE(int(velk::textFont(style, velk::FontWeight::bold).weight()), int(QFont::Bold));
        QCOMPARE(QFontInfo(velk::monospacedFont(style)).family(), QStringLiteral("DejaVu Sans Mono"));
    }

    void labelsNeverRenderRichText() {
        // The text carries markup and a link; plain-text format means the tags show literally and
        // nothing is clickable.
        velk::Label label(QStringLiteral("<b>IMEI</b> <a href='x'>link</a>"), velk::TextStyle::footnote);
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QVERIFY(label.wordWrap());
        // Without an explicit colour a label takes the label system colour; setColor replaces it.
        QCOMPARE(label.textColor(), velk::color(velk::SystemColor::label));
        label.setColor(velk::SystemColor::red);
        QCOMPARE(label.textColor(), velk::color(velk::SystemColor::red));
    }

    // A screen colours its labels when it is made and is then put on the stack: the move to the
    // new parent must not bring back the colour the label had when the style first saw it.
    void labelKeepsItsColourWhenMoved() {
        velk::Label label(QStringLiteral("INCOMPLETE"), velk::TextStyle::headline);
        // Polishing first makes the style see the label before its colour changes, which is the
        // case the move into the window must not undo.
        label.ensurePolished();
        label.setColor(velk::SystemColor::orange);
        QWidget window;
        label.setParent(&window);
        window.show();
        QCOMPARE(label.textColor(), velk::color(velk::SystemColor::orange));
        // The label lives on the stack and is declared before the window, so the window is
        // destroyed first; without this detach it would delete the label as its child, and the
        // label's own destructor would then run on a deleted object.
        label.setParent(nullptr);
    }

    void longWordOfOutsideTextNeverWidensTheList() {
        velk::InsetGroupedList list;
        // 390 pixels wide, the same width the other list tests use.
        list.resize(390, 400);
        auto* section = list.addSection(QStringLiteral("Every report"));
        // A word of more than 200 characters with no break point, which word wrap alone cannot
        // split.
        auto* name = section->addRow(new velk::Label(
            QStringLiteral("panic-full-") + QString(200, QLatin1Char('x')) + QStringLiteral(".ips")));
        list.show();
        QCoreApplication::processEvents();
        // Both section and label must fit within the list's width instead of growing to the word's
        // length.
        QVERIFY(section->width() <= list.width());
        QVERIFY(name->width() < 390);
    }

    void listDrawsCardsAndASeparatorBetweenVisibleRows() {
        velk::InsetGroupedList list;
        // Tall enough that every section is drawn inside the grab.
        list.resize(390, 560);
        auto* section =
            list.addSection(QStringLiteral("Operator and shop"), QStringLiteral("Saved with every result."));
        section->addRow(new velk::TextField(QStringLiteral("Your name (who is testing)")));
        auto* middle = section->addRow(new velk::Label(QStringLiteral("Middle row")));
        section->addRow(new velk::LinkRow(QStringLiteral("Report, PDF and submit")));
        auto* hidden = list.addSection(QStringLiteral("Needs attention"));
        hidden->addRow(new velk::Label(QStringLiteral("not shown")));
        // A hidden section must draw neither card nor separator.
        hidden->setVisible(false);
        auto* second = list.addSection();
        // The second section has a single row, so it contributes no separator.
        second->addRow(new velk::Button(QStringLiteral("Start a new phone (clear results)")))
            ->setTint(velk::SystemColor::red);
        list.show();

        const QColor white = velk::color(velk::SystemColor::cellBackground);
        const QColor separator = velk::color(velk::SystemColor::separator);
        QImage image = grab(list, QStringLiteral("list.png"));
        // Column 6 lies in the margin outside the cards, where the grouped background shows.
        QCOMPARE(image.pixelColor(6, 200), velk::color(velk::SystemColor::groupedBackground));
        const int x = 16 + 40; // inside the card, right of the separator inset
        QVERIFY(!rowsOfColour(image, x, white).isEmpty());
        // The first section's three visible rows give two separators and the other sections none,
        // so exactly two rows of the separator colour, each separator being one pixel high here.
        QCOMPARE(rowsOfColour(image, x, separator).size(), 2);
        // Column 24 lies within the separator inset, so no separator pixel may appear there.
        QCOMPARE(rowsOfColour(image, 16 + 8, separator).size(), 0); // separators are inset

        // The first row's parent's parent is taken as the card; its height is recorded so that
        // hiding a row can be shown to shrink it.
        const int cardHeight = section->rows().first()->parentWidget()->parentWidget()->height();
        middle->hide();
        QCoreApplication::processEvents();
        image = grab(list, QStringLiteral("list-row-hidden.png"));
        // With the middle row hidden, two visible rows remain and so one separator.
        QCOMPARE(rowsOfColour(image, x, separator).size(), 1);
        QVERIFY(section->rows().first()->parentWidget()->parentWidget()->height() < cardHeight);

        // Shown again before removal, so removeRow is checked on a visible row; two rows remain
        // after it.
        middle->show();
        section->removeRow(middle);
        QCOMPARE(section->rowCount(), 2);
        section->clearRows();
        QCOMPARE(section->rowCount(), 0);
        // Clearing every row keeps the section's header visible.
        QVERIFY(section->headerLabel()->isVisible()); // the header stays; no empty card is drawn
    }

    void longButtonTitlesWrap() {
        // A symbol name, a title long enough to need two lines at small widths, and the prominent
        // style.
        velk::Button button(QStringLiteral("play.fill"),
                            QStringLiteral("Open touch grid (12 x 8 = 96 cells)"),
                            velk::ButtonStyle::borderedProminent);
        button.setFullWidth(true);
        // At 140 pixels the title wraps, so the button asks for more height than at 500.
        QVERIFY(button.heightForWidth(140) > button.heightForWidth(500));
        // A full-width button expands horizontally to fill its row.
        QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }

    // A field whose placeholder went to the caption under it still shows where to type: it
    // has its frame while it is empty, and loses it again once the placeholder fits.
    void fieldWithItsPlaceholderInTheCaptionIsFramed() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // A placeholder too long for a 160-pixel-wide window, so CaptionedField shows it as the
        // caption under the field.
        auto* field = new velk::TextField(QStringLiteral("6-character code from the PC (Pair phone)"));
        auto* captioned = new velk::CaptionedField(field);
        column->addWidget(captioned);
        column->addStretch();
        window.resize(160, 120);
        window.show();
        // Waiting for exposure makes the field really drawn before its pixels are compared.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The field's edge and its middle differ only where a border is drawn.
        const auto edgeDiffersFromMiddle = [field] {
            const QImage image = field->grab().toImage();
            // The middle row keeps the sample clear of the field's top and bottom edges.
            const int middle = image.height() / 2;
            return image.pixel(0, middle) != image.pixel(image.width() / 2, middle);
        };

        QVERIFY(captioned->caption()->isVisible());
        QVERIFY(edgeDiffersFromMiddle());

        // At 600 pixels the placeholder fits inside the field, so the caption hides and the frame
        // goes with it.
        window.resize(600, 120);
        QCoreApplication::processEvents();
        QVERIFY(!captioned->caption()->isVisible());
        QVERIFY(!edgeDiffersFromMiddle());
    }

    // A picker's list keeps inside the window, however long its options.
    void pickerListStaysInsideTheWindow() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // The second option is far wider than the window, which would push a popup sized to its
        // text past the window's right edge.
        auto* picker = new velk::MenuPicker(
            QStringLiteral("Battery"),
            {QStringLiteral("Original"),
             QStringLiteral(
                 "Aftermarket cell of another make, fitted by a repair shop without the maker's tools")});
        column->addWidget(picker);
        column->addStretch();
        // A fixed position and size give known bounds; frameGeometry includes the window frame, so
        // the check allows for it.
        window.setGeometry(120, 40, 390, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        picker->comboBox()->showPopup();
        // The popup is the top-level window that holds the combo box's view, not the view itself.
        QWidget* popup = picker->comboBox()->view()->window();
        QVERIFY(popup->isVisible());
        const QRect bounds = window.frameGeometry();
        // On failure the message gives how far the popup's right edge reaches past the window's.
        QVERIFY2(bounds.contains(popup->frameGeometry()),
                 qPrintable(QString::number(popup->frameGeometry().right()) + " past " +
                            QString::number(bounds.right())));
        // The popup is closed before the window goes, so no top-level is left open after the test.
        picker->comboBox()->hidePopup();
    }

    // A field the operator is not in shows the start of a long text, whether the text was set
    // from the store or typed before the operator moved on.
    void fieldNotFocusedShowsTheStartOfItsText() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new velk::TextField(QStringLiteral("Your name"));
        auto* other = new velk::TextField;
        column->addWidget(field);
        column->addWidget(other);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        // The window must be active, otherwise setFocus and the key clicks would not reach the
        // fields.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A text longer than the field can show in a 200-pixel window, so which part is visible
        // depends on the cursor.
        const QString longText = QStringLiteral("Asha Ramachandran of the Bengaluru central branch");

        // Focus is on the other field when the text is set, as when a screen fills a field from
        // the store; the cursor must then be at 0.
        other->setFocus(Qt::TabFocusReason);
        field->setText(longText);
        QCOMPARE(field->cursorPosition(), 0);

        field->setFocus(Qt::TabFocusReason);
        QVERIFY(field->hasFocus());
        // End puts the cursor after the last character, and typing " 2" adds two more, so the
        // cursor is at the text's length plus 2.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral(" 2"));
        QCOMPARE(field->cursorPosition(), int(longText.size()) + 2);
        // Once focus leaves, the cursor returns to 0 while the typed text is kept.
        other->setFocus(Qt::TabFocusReason);
        QVERIFY(!field->hasFocus());
        QCOMPARE(field->cursorPosition(), 0);
        QCOMPARE(field->text(), longText + QStringLiteral(" 2"));
    }

    void photoKeepsItsAspectUpToItsHeight() {
        velk::ImageView view;
        // Without a picture the view asks for no height at any width.
        QCOMPARE(view.heightForWidth(300), 0); // no picture, no room
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        view.setImage(photo);
        // A 400 x 300 picture at width 200 needs 200 * 300 / 400 = 150 pixels of height.
        QCOMPARE(view.heightForWidth(200), 150);
        view.setMaximumImageHeight(120);
        // The same width would need 150, but the maximum of 120 caps it.
        QCOMPARE(view.heightForWidth(200), 120);
    }

    void gallery() {
        // Everything at a glance: buttons, labels, controls, boxes and symbols.
        velk::InsetGroupedList list;
        // 1400 pixels tall, so every section of the gallery fits in the one picture.
        list.resize(390, 1400);
        auto* buttons = list.addSection(QStringLiteral("Buttons"));
        buttons->addRow(new velk::Button(QStringLiteral("Plain")));
        buttons->addRow(new velk::Button(QStringLiteral("Bordered"), velk::ButtonStyle::bordered));
        auto* retest =
            buttons->addRow(new velk::Button(QStringLiteral("arrow.counterclockwise"),
                                             QStringLiteral("Retest"), velk::ButtonStyle::borderedProminent));
        retest->setTint(velk::SystemColor::orange);
        retest->setFullWidth(true);
        auto* play = buttons->addRow(new velk::Button(QStringLiteral("play.fill"),
                                                      QStringLiteral("Open full-screen colour test"),
                                                      velk::ButtonStyle::borderedProminent));
        play->setFullWidth(true);
        auto* off = buttons->addRow(
            new velk::Button(QStringLiteral("Send results now"), velk::ButtonStyle::borderedProminent));
        off->setEnabled(false);
        auto* verdicts = new QWidget;
        auto* verdictRow = new QHBoxLayout(verdicts);
        verdictRow->setContentsMargins(0, 0, 0, 0);
        verdictRow->setSpacing(8);
        const std::pair<const char*, velk::SystemColor> kinds[] = {{"Pass", velk::SystemColor::green},
                                                                   {"Fail", velk::SystemColor::red},
                                                                   {"N/A", velk::SystemColor::gray}};
        // Pass gets the prominent style and the other two the bordered style, each in its own
        // tint.
        for (const auto& [title, tint] : kinds) {
            auto* verdict =
                new velk::Button(QString::fromLatin1(title), tint == velk::SystemColor::green
                                                                 ? velk::ButtonStyle::borderedProminent
                                                                 : velk::ButtonStyle::bordered);
            verdict->setTint(tint);
            // Subheadline bold, smaller than a button's own text, so three buttons fit side by
            // side.
            verdict->setTextStyle(velk::TextStyle::subheadline, velk::FontWeight::bold);
            verdict->setFullWidth(true);
            verdictRow->addWidget(verdict);
        }
        buttons->addRow(verdicts);

        auto* labels =
            list.addSection(QStringLiteral("Labels"), QStringLiteral("A footer under the section."));
        labels->addRow(new velk::SymbolLabel(QStringLiteral("checkmark.circle.fill"),
                                             QStringLiteral("Check done"), velk::TextStyle::subheadline,
                                             velk::SystemColor::green));
        labels->addRow(new velk::SymbolLabel(
            QStringLiteral("lock.fill"),
            QStringLiteral("Do the test above first. Pass / Fail unlock after you have done it."),
            velk::TextStyle::caption, velk::SystemColor::orange));
        labels->addRow(new velk::SymbolLabel(
            QStringLiteral("xmark.octagon.fill"),
            QStringLiteral(
                "Not a valid IMEI: it is exactly 15 digits with a correct check digit. Re-check each digit."),
            velk::TextStyle::footnote, velk::SystemColor::red));
        auto* banner =
            new velk::RoundedBox(velk::color(velk::SystemColor::green, 0.9), 16, QMargins(20, 20, 20, 20));
        auto* bannerText =
            new velk::Label(QStringLiteral("TEST COMPLETE\nPASS: all 96 cells responded"),
                            velk::textFont(velk::TextStyle::title2, velk::FontWeight::bold), Qt::white);
        bannerText->setAlignment(Qt::AlignCenter);
        banner->addWidget(bannerText);
        labels->addRow(banner);

        auto* form = list.addSection(QStringLiteral("Form"));
        form->addRow(new velk::TextField(QStringLiteral("6-character pairing code from the PC")));
        form->addRow(
                new velk::TextField(QStringLiteral("Note (optional)"), velk::TextField::Look::roundedBorder))
            ->setTextStyle(velk::TextStyle::footnote);
        auto* damage = form->addRow(new velk::MenuPicker(
            QStringLiteral("Damage"), {QStringLiteral("No damage"), QStringLiteral("Scratch: hairline")}));
        // The picker's current text is set to one of its own options.
        damage->setCurrentText(QStringLiteral("No damage"));
        auto* judgement = form->addRow(new velk::SegmentedPicker(
            {QStringLiteral("Original"), QStringLiteral("Copy / aftermarket"), QStringLiteral("Unknown")}));
        judgement->setCurrentText(QStringLiteral("Unknown"));
        auto* toggle = form->addRow(new velk::Toggle(QStringLiteral("Keep the display awake")));
        toggle->setChecked(true);
        form->addRow(new velk::Slider)->setPosition(0.5);
        form->addRow(new velk::ProgressBar)->setProgress(4, 14);
        auto* link = new QWidget;
        auto* linkRow = new QHBoxLayout(link);
        linkRow->setContentsMargins(0, 0, 0, 0);
        // The stretch factor of 1 gives the title the spare width, pushing the count to the right
        // edge.
        linkRow->addWidget(new velk::Label(QStringLiteral("Display")), 1);
        linkRow->addWidget(new velk::Label(QStringLiteral("3/12"), velk::TextStyle::body,
                                           velk::SystemColor::secondaryLabel));
        form->addRow(new velk::LinkRow(link));

        auto* symbols = new QWidget;
        auto* grid = new QGridLayout(symbols);
        int i = 0;
        // The comma joins addWidget and ++i into the loop's one statement; i / 6 is the grid row
        // and i % 6 the column, so the eighth symbol (i = 7) lands in row 1, column 1.
        for (const QString& name : velk::symbolNames())
            grid->addWidget(new velk::SymbolView(name, velk::color(velk::SystemColor::blue), 30), i / 6,
                            i % 6),
                ++i;
        list.addSection(QStringLiteral("Symbols"))->addRow(symbols);
        list.show();
        const QImage image = grab(list, QStringLiteral("gallery.png"));
        // Only checks that something was drawn; the picture itself is for a person.
        QVERIFY(!image.isNull());
    }

    void overlaysOverAStack() {
        auto* root = new velk::Page;
        root->setTitle(QStringLiteral("VELK Diagnostics"));
        auto* rootList = new velk::InsetGroupedList;
        root->setContent(rootList);
        auto* workflow = rootList->addSection();
        workflow->addRow(new velk::Label(QStringLiteral("0 of 78 tests recorded"),
                                         velk::TextStyle::subheadline, velk::SystemColor::secondaryLabel));
        workflow->addRow(new velk::LinkRow(QStringLiteral("Start guided QC (all tests, step by step)")));
        workflow->addRow(new velk::LinkRow(QStringLiteral("Run automatic tests only")));
        velk::NavigationStack stack(root);
        // A phone-sized 390 x 844, the same size every overlay grab below uses.
        stack.resize(390, 844);
        stack.show();
        // The plain stack's picture, the reference for the sheet's dimming.
        const QImage plain = grab(stack, QStringLiteral("stack.png"));

        auto* content = new velk::Page;
        content->setTitle(QStringLiteral("Scan IMEI"));
        // The sheet is presented from the root page with its own titled content page.
        auto* sheet = velk::Sheet::present(root, content);
        sheet->addDoneButton();
        const QImage withSheet = grab(stack, QStringLiteral("sheet.png"));
        // Near the top, at (200, 10), the stack shows less light under the sheet than without it.
        QVERIFY(withSheet.pixelColor(200, 10).lightness() < plain.pixelColor(200, 10).lightness()); // dimmed
        // The sheet is dismissed first, so only the alert is over the stack in the next picture.
        sheet->dismiss();

        // One cancel and one standard button, each with an empty action.
        velk::Alert::present(
            root, QStringLiteral("3 test(s) of this step are still open"),
            QStringLiteral("Open: Front camera, Rear camera, Torch.\n\nOpen tests stay empty in the "
                           "report and the phone cannot be graded until they are done or marked N/A."),
            {{QStringLiteral("Stay and finish them"), velk::AlertButton::Role::cancel, {}},
             {QStringLiteral("Skip anyway"), velk::AlertButton::Role::standard, {}}});
        const QImage withAlert = grab(stack, QStringLiteral("alert.png"));
        // (64, 380) is expected to fall on the alert's card, drawn in the cell background colour.
        QCOMPARE(withAlert.pixelColor(64, 380), velk::color(velk::SystemColor::cellBackground)); // the card
    }
};

// Expands to main: the environment is prepared before the QApplication exists, then every slot of
// the test object is run.
VELK_TEST_MAIN(TestAppearance)
#include "TestAppearance.moc"
