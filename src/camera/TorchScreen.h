#pragma once

#include "results/Catalogue.h"
#include "ui/Page.h"

namespace velk {

class Button;
class CamLab;
class CameraBackend;
class Label;
class ResultStore;
class TestCard;
struct Environment;

// The torch test: the torch on, then off (which marks the test), and a photo with flash, while the
// operator watches the light. The torch is always off when the screen goes away.
class TorchScreen : public Page {
    Q_OBJECT

public:
    TorchScreen(const Environment& env, const QTest& test, QWidget* parent = nullptr);
    ~TorchScreen() override;

    CamLab& cam() const { return *m_cam; }
    Label* reportLabel() const { return m_report; }
    Button* onButton() const { return m_on; }
    Button* offButton() const { return m_off; }
    Button* flashButton() const { return m_flash; }
    TestCard* card() const { return m_card; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshReport();

    const QTest m_test;
    ResultStore& m_store;
    CameraBackend& m_backend;
    CamLab* m_cam;
    bool m_onSeen = false;
    bool m_flashShot = false;

    Label* m_report = nullptr;
    Button* m_on = nullptr;
    Button* m_off = nullptr;
    Button* m_flash = nullptr;
    TestCard* m_card = nullptr;
};

} // namespace velk
