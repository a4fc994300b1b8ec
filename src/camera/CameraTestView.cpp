/*
 * Builds the camera page: a section of links to the hands-on camera tests, then an automatic
 * section holding the camera count row. Each link keeps a factory and builds its test screen only
 * when opened, from the environment and test it captured. The tests appear in the order of the
 * table, and test 22 uses the same rear main lens screen as test 17.
 */
#include "CameraTestView.h"

#include "AutofocusScreen.h"
#include "CameraCountRow.h"
#include "ExtraLensScreen.h"
#include "LensTestScreen.h"
#include "TorchScreen.h"
#include "VideoScreen.h"
#include "components/TestLinks.h"
#include "ui/InsetGroupedList.h"
#include "ui/ListSection.h"

namespace velk {

namespace {

// Every test here shares the category "Camera"; the name is read as UTF-8.
QTest cameraTest(qint64 id, const char* name) {
    return QTest{id, QString::fromUtf8(name), QStringLiteral("Camera")};
}

} // namespace

CameraTestView::CameraTestView(const Environment& env, QWidget* parent)
    : Page(parent) {
    setTitle(QStringLiteral("Camera"));
    auto* list = new InsetGroupedList;
    setContent(list);

    // Each tap makes the test screen anew, with a camera engine of its own.
    using Make = std::function<Page*(const Environment&, const QTest&)>;
    // Each factory captures its lens by value, so the same lambda yields one LensTestScreen maker
    // per lens.
    const auto lensScreen = [](Lens lens) -> Make {
        return [lens](const Environment& e, const QTest& t) { return new LensTestScreen(e, t, lens); };
    };
    // The order of this table is the order of the rows.
    const std::pair<QTest, Make> tests[] = {
        {cameraTest(16, "Front camera capture"), lensScreen(Lens::front)},
        {cameraTest(17, "Rear primary camera capture"), lensScreen(Lens::wide)},
        {cameraTest(18, "Ultrawide / telephoto modules"),
         [](const Environment& e, const QTest& t) { return new ExtraLensScreen(e, t); }},
        {cameraTest(19, "Camera autofocus"),
         [](const Environment& e, const QTest& t) { return new AutofocusScreen(e, t); }},
        {cameraTest(20, "Flash / torch"),
         [](const Environment& e, const QTest& t) { return new TorchScreen(e, t); }},
        {cameraTest(21, "Video recording & playback"),
         [](const Environment& e, const QTest& t) { return new VideoScreen(e, t); }},
        {cameraTest(22, "Lens & image quality inspection"), lensScreen(Lens::wide)},
    };
    ListSection* hands =
        list->addSection(QStringLiteral("Every test opens the live camera. Do it, then judge."));
    for (const auto& [test, make] : tests)
        hands->addRow(new TestLink(env, test, [env, test, make] { return make(env, test); }));

    ListSection* automatic = list->addSection(QStringLiteral("Automatic"));
    // Kept in m_count so countRow can hand the row out.
    m_count = new CameraCountRow(env);
    automatic->addRow(m_count);
}

} // namespace velk
