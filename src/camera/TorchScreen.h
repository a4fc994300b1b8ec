#pragma once

#include "results/Catalogue.h"
#include "ui/Page.h"

#include <optional>

namespace velk {

class AbsentPartLine;
class Button;
class CamLab;
class CameraBackend;
class Label;
class ResultStore;
class TestCard;
struct Environment;

// The torch test: the torch on, then off (which marks the test), and a photo with flash, while the
// operator watches the light. The torch is always off when the screen goes away. A phone without
// a torch (or without the camera that carries it) gets the absent line beside disabled buttons;
// until the camera is set up the torch is not known.
class TorchScreen : public Page {
    Q_OBJECT

public:
    TorchScreen(const Environment& env, const QTest& test, QWidget* parent = nullptr);
    ~TorchScreen() override;

    CamLab& cam() const { return *m_cam; }
    // "This phone reports a torch / flash." once the torch is known to be there.
    Label* reportLabel() const { return m_report; }
    AbsentPartLine* absentLine() const { return m_absent; }
    Button* onButton() const { return m_on; }
    Button* offButton() const { return m_off; }
    Button* flashButton() const { return m_flash; }
    TestCard* card() const { return m_card; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshReport();
    // Whether the phone has a torch; none until the camera is set up.
    std::optional<bool> torchPresent() const;

    const QTest m_test;
    ResultStore& m_store;
    CameraBackend& m_backend;
    CamLab* m_cam;
    bool m_onSeen = false;
    bool m_flashShot = false;
    std::optional<bool> m_torch;

    Label* m_report = nullptr;
    AbsentPartLine* m_absent = nullptr;
    Button* m_on = nullptr;
    Button* m_off = nullptr;
    Button* m_flash = nullptr;
    TestCard* m_card = nullptr;
};

} // namespace velk
