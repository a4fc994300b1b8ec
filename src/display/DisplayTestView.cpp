#include "DisplayTestView.h"

#include "BrightnessSweepView.h"
#include "BurnInView.h"
#include "ColorSweepView.h"
#include "LCDOriginalCard.h"
#include "MultiTouchView.h"
#include "TouchGridView.h"
#include "components/FullScreenButton.h"
#include "components/TestCard.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "ui/InsetGroupedList.h"
#include "ui/ListSection.h"

#include <QHash>

namespace velk {

namespace {

// The screen's own rows of the "Display" group, built once and kept for the app's life.
const QTest& displayTest(qint64 id) {
    static const QHash<qint64, QTest> tests = [] {
        const auto make = [](qint64 testId, const char* name) {
            return QTest{testId, QString::fromUtf8(name), QStringLiteral("Display")};
        };
        QHash<qint64, QTest> table;
        for (const QTest& test :
             {make(1, "Display illumination & brightness"), make(2, "LCD/OLED display integrity"),
              make(3, "Dead / stuck pixel inspection"), make(8, "Display colour & uniformity"),
              make(4, "Touchscreen digitizer"), make(6, "Touch edge & corner response"),
              make(5, "Multi-touch"), make(7, "Burn-in / image retention"),
              make(76, "Brightness range (dim to bright)"), make(65, "Display resolution & density"),
              make(64, "Display refresh rate")})
            table.insert(test.id, test);
        return table;
    }();
    const auto it = tests.constFind(id);
    Q_ASSERT(it != tests.constEnd());
    return *it;
}

QString fixedValue(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

DisplayTestView::DisplayTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_list(new InsetGroupedList) {
    setTitle(QStringLiteral("Display"));
    setContent(m_list);
    addAutomaticSection();
    addColourSection();
    addTouchSection();
    addOriginalitySection();
    addBurnInSection();
}

void DisplayTestView::addAutomaticSection() {
    ListSection* section = m_list->addSection(QStringLiteral("Automatic (nothing to judge)"));
    section->addRow(new ResultLine(displayTest(65), m_env.store));
    section->addRow(new ResultLine(displayTest(64), m_env.store));
}

void DisplayTestView::addColourSection() {
    ListSection* section = m_list->addSection(QStringLiteral("1. Colour screens (tests 1, 2, 3, 8)"));
    section->addRow(new FullScreenButton(m_env, QStringLiteral("Open full-screen colour test"),
                                         [](const Environment& e) { return new ColorSweepView(e); }));
    section->addRow(new TestCard(m_env, displayTest(1)));
    section->addRow(new TestCard(m_env, displayTest(2)));
    section->addRow(
        new TestCard(m_env, displayTest(3), true, [] { return fixedValue("inspected on 5 colours"); }));
    section->addRow(new TestCard(m_env, displayTest(8)));
}

void DisplayTestView::addTouchSection() {
    ListSection* section = m_list->addSection(QStringLiteral("2. Touch"));
    const auto touchCard = [this](qint64 id, const QString& title, FullScreenButton::ScreenBuilder screen) {
        auto* open = new FullScreenButton(m_env, title, std::move(screen));
        return new TestCard(m_env, displayTest(id), false, {}, TestMethod::automated, open);
    };
    // The numbers in the titles are the buttons' own texts, not read from the grids.
    section->addRow(touchCard(4, QStringLiteral("Open touch grid (12 x 8 = 96 cells)"),
                              [](const Environment& e) { return new TouchGridView(e, 4, 12, 8, false); }));
    section->addRow(touchCard(6, QStringLiteral("Open edge & corner test (32 cells)"),
                              [](const Environment& e) { return new TouchGridView(e, 6, 11, 7, true); }));
    section->addRow(touchCard(5, QStringLiteral("Open multi-touch test"),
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
    section->addRow(new TestCard(m_env, displayTest(7), true, {}, TestMethod::operatorConfirmed, burnIn));
    auto* brightness = new FullScreenButton(
        m_env, QStringLiteral("Open brightness test"),
        [](const Environment& e) { return new BrightnessSweepView(e); }, QStringLiteral("sun.max"));
    section->addRow(new TestCard(
        m_env, displayTest(76), true, [] { return fixedValue("dim and bright both reached"); },
        TestMethod::operatorConfirmed, brightness));
}

} // namespace velk
