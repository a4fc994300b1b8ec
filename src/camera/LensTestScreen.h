#pragma once

#include "Lens.h"
#include "results/Catalogue.h"
#include "ui/Page.h"

namespace velk {

class AbsentPartLine;
class Button;
class CamHeader;
class CamLab;
class ImageView;
class Label;
class ResultStore;
class TestCard;
struct Environment;

// A photo test of one lens: the live picture, "Capture photo", the last photo with its analysis and
// the test's card. The first photo of the visit marks the test; the card records the engine's
// analysis line of the moment of the verdict. A lens the phone lacks is said so, and marks the test.
class LensTestScreen : public Page {
    Q_OBJECT

public:
    LensTestScreen(const Environment& env, const QTest& test, Lens lens, QWidget* parent = nullptr);
    ~LensTestScreen() override;

    CamLab& cam() const { return *m_cam; }
    CamHeader* header() const { return m_header; }
    Button* captureButton() const { return m_capture; }
    ImageView* photo() const { return m_photo; }
    Label* infoLabel() const { return m_info; }
    AbsentPartLine* absentLine() const { return m_absent; }
    Label* photoLine() const { return m_photoLine; }
    TestCard* card() const { return m_card; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void imageChanged();

    const QTest m_test;
    const Lens m_lens;
    ResultStore& m_store;
    CamLab* m_cam;
    CamHeader* m_header = nullptr;
    Button* m_capture = nullptr;
    ImageView* m_photo = nullptr;
    Label* m_info = nullptr;
    AbsentPartLine* m_absent = nullptr;
    Label* m_photoLine = nullptr;
    TestCard* m_card = nullptr;
};

} // namespace velk
