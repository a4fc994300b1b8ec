/*
 * Builds the Display page as an inset grouped list of five sections, in the order the constructor
 * adds them. The rows are made once and take their state from the result store through the
 * environment. Full-screen exercises open through FullScreenButton builders, each of which returns
 * a new view on every call. The touch openers are disabled, with an absent-part line, when the
 * device has no touchscreen. The brightness opener is disabled the same way when no settable
 * backlight is available.
 */
#include "DisplayTestView.h"

#include "BrightnessSweepView.h"
#include "BurnInView.h"
#include "ColorSweepView.h"
#include "LCDOriginalCard.h"
#include "MultiTouchView.h"
#include "TouchGridView.h"
#include "TouchScreen.h"
#include "components/AbsentPartLine.h"
#include "components/FullScreenButton.h"
#include "components/TestCard.h"
#include "platform/Brightness.h"
#include "platform/Platform.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "results/TestIds.h"
#include "ui/InsetGroupedList.h"
#include "ui/ListSection.h"

#include <QHash>
#include <QVBoxLayout>

namespace velk {

namespace {

// The screen's own rows of the "Display" group, built once and kept for the app's life.
const QTest& displayTest(qint64 id) {
    // The table is built on the first call by an immediately invoked lambda. A function-local
    // static is initialised only once, even when first calls run concurrently.
    static const QHash<qint64, QTest> tests = [] {
        const auto make = [](qint64 testId, const char* name) {
            return QTest{testId, QString::fromUtf8(name), QStringLiteral("Display")};
        };
        QHash<qint64, QTest> table;
        for (const QTest& test :
             {make(TestId::displayIllumination, "Display illumination & brightness"),
              make(TestId::displayIntegrity, "LCD/OLED display integrity"),
              make(TestId::deadPixels, "Dead / stuck pixel inspection"),
              make(TestId::displayColour, "Display colour & uniformity"),
              make(TestId::touchDigitizer, "Touchscreen digitizer"),
              make(TestId::touchEdges, "Touch edge & corner response"),
              make(TestId::multiTouch, "Multi-touch"), make(TestId::burnIn, "Burn-in / image retention"),
              make(TestId::brightnessRange, "Brightness range (dim to bright)"),
              make(TestId::resolution, "Display resolution & density"),
              make(TestId::refreshRate, "Display refresh rate")})
            table.insert(test.id, test);
        return table;
    }();
    const auto it = tests.constFind(id);
    // Callers must pass one of the eleven ids inserted above; the assert checks this in debug
    // builds.
    Q_ASSERT(it != tests.constEnd());
    return *it;
}

QString fixedValue(const char* text) {
    return QString::fromUtf8(text);
}

// A card's button that opens its test, with the absent line of the part the test needs below it;
// without the part the button is disabled.
QWidget* openerWithAbsentLine(ResultStore& store, qint64 testId, FullScreenButton* open, const QString& line,
                              bool absent) {
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(open);
    auto* absentLine = new AbsentPartLine(store, testId, line);
    column->addWidget(absentLine);
    // The absent state is set after the line is built, from the same flag that disables the
    // opener.
    absentLine->setAbsent(absent);
    // The opener is enabled exactly when the part is present.
    open->setEnabled(!absent);
    return controls;
}

} // namespace

DisplayTestView::DisplayTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_list(new InsetGroupedList) {
    setTitle(QStringLiteral("Display"));
    setContent(m_list);
    // The call order here sets the order of the sections on the page.
    addAutomaticSection();
    addColourSection();
    addTouchSection();
    addOriginalitySection();
    addBurnInSection();
}

void DisplayTestView::addAutomaticSection() {
    ListSection* section = m_list->addSection(QStringLiteral("Automatic (nothing to judge)"));
    // These rows have no opener; they show what the store holds for resolution and refresh rate.
    section->addRow(new ResultLine(displayTest(TestId::resolution), m_env.store));
    section->addRow(new ResultLine(displayTest(TestId::refreshRate), m_env.store));
}

void DisplayTestView::addColourSection() {
    ListSection* section = m_list->addSection(QStringLiteral("1. Colour screens (tests 1, 2, 3, 8)"));
    section->addRow(new FullScreenButton(m_env, QStringLiteral("Open full-screen colour test"),
                                         [](const Environment& e) { return new ColorSweepView(e); }));
    section->addRow(new TestCard(m_env, displayTest(TestId::displayIllumination)));
    section->addRow(new TestCard(m_env, displayTest(TestId::displayIntegrity)));
    section->addRow(new TestCard(m_env, displayTest(TestId::deadPixels), true,
                                 [] { return fixedValue("inspected on 5 colours"); }));
    section->addRow(new TestCard(m_env, displayTest(TestId::displayColour)));
}

void DisplayTestView::addTouchSection() {
    ListSection* section = m_list->addSection(QStringLiteral("2. Touch"));
    // A mouse is no finger: without a touchscreen the touch tests cannot be done.
    const bool absent = !hasTouchScreen();
    // Every touch card gets the same absent flag, so all three openers are enabled or disabled
    // together.
    const auto touchCard = [this, absent](qint64 id, const QString& title,
                                          FullScreenButton::ScreenBuilder screen) {
        auto* open = new FullScreenButton(m_env, title, std::move(screen));
        return new TestCard(m_env, displayTest(id), false, {}, TestMethod::automated,
                            openerWithAbsentLine(m_env.store, id, open, noTouchScreenText(), absent));
    };
    // The numbers in the titles are the buttons' own texts, not read from the grids.
    section->addRow(touchCard(
        TestId::touchDigitizer, QStringLiteral("Open touch grid (12 x 8 = 96 cells)"),
        [](const Environment& e) { return new TouchGridView(e, TestId::touchDigitizer, 12, 8, false); }));
    // The edge test uses an 11 x 7 grid with the last argument true, while the digitizer uses 12 x
    // 8 with false.
    section->addRow(touchCard(
        TestId::touchEdges, QStringLiteral("Open edge & corner test (32 cells)"),
        [](const Environment& e) { return new TouchGridView(e, TestId::touchEdges, 11, 7, true); }));
    section->addRow(touchCard(TestId::multiTouch, QStringLiteral("Open multi-touch test"),
                              [](const Environment& e) { return new MultiTouchView(e); }));
}

void DisplayTestView::addOriginalitySection() {
    ListSection* section =
        m_list->addSection(QStringLiteral("3. LCD / OLED panel: original or copy? (test 81)"));
    section->addRow(new LCDOriginalCard(m_env));
}

void DisplayTestView::addBurnInSection() {
    ListSection* section = m_list->addSection(QStringLiteral("4. Burn-in and brightness"));
    auto* burnIn = new FullScreenButton(m_env, QStringLiteral("Run burn-in test (about 50 s)"),
                                        [](const Environment& e) { return new BurnInView(e); });
    // The burn-in button is the card's control directly, with no absent line, so it stays enabled
    // on every device.
    section->addRow(
        new TestCard(m_env, displayTest(TestId::burnIn), true, {}, TestMethod::operatorConfirmed, burnIn));
    auto* brightness = new FullScreenButton(
        m_env, QStringLiteral("Open brightness test"),
        [](const Environment& e) { return new BrightnessSweepView(e); }, QStringLiteral("sun.max"));
    // Without a backlight of its own the screen never changes: nothing to judge.
    const bool noBacklight = !m_env.platform.brightness || !m_env.platform.brightness->isAvailable();
    // The brightness opener is disabled when there is no brightness control, or when the one
    // present reports itself unavailable. isAvailable is called only when the pointer is set.
    section->addRow(new TestCard(
        m_env, displayTest(TestId::brightnessRange), true,
        [] { return fixedValue("dim and bright both reached"); }, TestMethod::operatorConfirmed,
        openerWithAbsentLine(m_env.store, TestId::brightnessRange, brightness,
                             QStringLiteral("This device's brightness cannot be set here: mark N/A"),
                             noBacklight)));
}

} // namespace velk
