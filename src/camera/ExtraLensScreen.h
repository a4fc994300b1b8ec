#pragma once

#include "Lens.h"
#include "results/Catalogue.h"
#include "ui/Page.h"

#include <QList>
#include <QSet>

namespace velk {

class AbsentPartLine;
class Button;
class CamHeader;
class CamLab;
class CameraBackend;
class ImageView;
class Label;
class ListSection;
class ResultStore;
class SegmentedPicker;
class TestCard;
struct Environment;

// The test of the extra rear lenses: a photo with each of them marks the test. On a phone without
// one the screen shows its absent line and no camera is started. Each photo counts for the lens
// it was taken with: one that arrives after the picker moved on is dropped by the engine. Each visit
// starts with the first lens; a window restored from the task bar keeps the lens and its photo.
// The lenses are shown once the phone's cameras are known.
class ExtraLensScreen : public Page {
    Q_OBJECT

public:
    ExtraLensScreen(const Environment& env, const QTest& test, QWidget* parent = nullptr);
    ~ExtraLensScreen() override;

    CamLab& cam() const { return *m_cam; }
    Lens lens() const { return m_lens; }
    const QSet<Lens>& done() const { return m_done; }
    // "Lens1, Lens2": the photographed lenses in plain text order.
    QString doneList() const;

    ListSection* lensSection() const { return m_section; }
    // Null on a phone without extra lens.
    SegmentedPicker* picker() const { return m_picker; }
    CamHeader* header() const { return m_header; }
    Button* captureButton() const { return m_capture; }
    ImageView* photo() const { return m_photo; }
    Label* infoLabel() const { return m_info; }
    Label* capturedLine() const { return m_captured; }
    // Only on a phone without extra lens.
    AbsentPartLine* absentLine() const { return m_absent; }
    TestCard* card() const { return m_card; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addLensRows();
    void startFirstLens();
    void pickLens(Lens lens);
    void imageChanged();
    void refreshCaptured();

    const QTest m_test;
    ResultStore& m_store;
    CameraBackend& m_backend;
    CamLab* m_cam;
    Lens m_lens = Lens::ultra;
    QSet<Lens> m_done;
    QMetaObject::Connection m_listing;

    ListSection* m_section = nullptr;
    SegmentedPicker* m_picker = nullptr;
    CamHeader* m_header = nullptr;
    Button* m_capture = nullptr;
    ImageView* m_photo = nullptr;
    Label* m_info = nullptr;
    Label* m_captured = nullptr;
    AbsentPartLine* m_absent = nullptr;
    TestCard* m_card = nullptr;
};

} // namespace velk
