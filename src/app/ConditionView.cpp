/*
 * Builds the phone-condition screen from the fixed lists of `ConditionForm` and keeps `m_form` as
 * the one place the answers live. Each picker writes its pick straight into the form, and nothing
 * reaches the store until "Save condition" calls the form's save. `showAnswers` copies the form
 * back into every control; it runs after building, after a load and after a save. A load runs on
 * every show the app causes, so answers picked but never saved are overlaid by the store's answers
 * when the screen comes back.
 */
#include "ConditionView.h"

#include "components/PartOptions.h"
#include "results/Environment.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/MenuPicker.h"
#include "ui/SegmentedPicker.h"

#include <QShowEvent>

namespace velk {

namespace {

Label* note(const QString& text) {
    return new Label(text, TextStyle::footnote, SystemColor::secondaryLabel);
}

} // namespace

ConditionView::ConditionView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_store(env.store) {
    setTitle(QStringLiteral("Phone condition"));
    auto* list = new InsetGroupedList;
    for (const QString& panel : ConditionForm::panels())
        addPanelSection(list, panel);
    addPartCheckSection(list);
    addSaveSection(list);
    setContent(list);
    // This must come after all the sections are added: it dereferences the picker of every panel
    // and every part picker, and `QHash::value` gives a null pointer for a panel that has no
    // section.
    showAnswers();
}

void ConditionView::addPanelSection(InsetGroupedList* list, const QString& panel) {
    ListSection* section = list->addSection(panel);
    auto* damage = section->addRow(new MenuPicker(QStringLiteral("Damage"), ConditionForm::damageKinds()));
    auto* severity = section->addRow(new MenuPicker(QStringLiteral("Severity"), ConditionForm::severities()));
    m_damage.insert(panel, damage);
    m_severity.insert(panel, severity);
    // A damage pick updates the form and then hides or shows that panel's severity row at once, so
    // "Severity" appears as soon as a damage other than "No damage" is picked.
    connect(damage, &MenuPicker::picked, this, [this, panel](const QString& kind) {
        m_form.dmg.insert(panel, kind);
        showSeverity(panel);
    });
    connect(severity, &MenuPicker::picked, this,
            [this, panel](const QString& level) { m_form.sev.insert(panel, level); });
}

void ConditionView::addPartCheckSection(InsetGroupedList* list) {
    ListSection* section =
        list->addSection(QStringLiteral("Display and battery: original or copy? (part check)"));
    section->addRow(
        note(QStringLiteral("Open Settings > General > About > Parts and Service History. iOS lists "
                            "Battery, Display and Cameras there as Genuine or Unknown Part. Pick what "
                            "it shows.")));
    m_displayPart = section->addRow(new MenuPicker(QStringLiteral("Display part"), partOptions()));
    m_batteryPart = section->addRow(new MenuPicker(QStringLiteral("Battery part"), partOptions()));
    section->addRow(note(QStringLiteral(
        "If the phone does not show the list (older iOS or model), judge the display yourself:")));
    // A segmented picker shows its options, not its title.
    m_judgement = section->addRow(new SegmentedPicker(ConditionForm::lcdChoices()));
    m_judgement->setAccessibleName(QStringLiteral("Display (your judgement)"));
    section->addRow(note(QStringLiteral(
        "Copy panels usually show: no True Tone, weaker colours, different touch feel, thicker bezel.")));

    // These answers only change the form; the store sees them on save, when the display part
    // answer may also replace `lcd`.
    connect(m_displayPart, &MenuPicker::picked, this,
            [this](const QString& answer) { m_form.partD = answer; });
    connect(m_batteryPart, &MenuPicker::picked, this,
            [this](const QString& answer) { m_form.partB = answer; });
    connect(m_judgement, &SegmentedPicker::picked, this,
            [this](const QString& choice) { m_form.lcd = choice; });
}

void ConditionView::addSaveSection(InsetGroupedList* list) {
    ListSection* section = list->addSection();
    m_save = section->addRow(new Button(QStringLiteral("Save condition"), ButtonStyle::borderedProminent));
    m_saved = section->addRow(new Label(QStringLiteral("Saved."), TextStyle::body, SystemColor::green));
    // Saving goes through `saveCondition`, so the button and a direct call both repaint the
    // controls afterwards.
    connect(m_save, &QAbstractButton::clicked, this, &ConditionView::saveCondition);
}

void ConditionView::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Shown by the app (pushed, uncovered, a step entered), not the window coming back.
    if (!event->spontaneous())
        loadFromStore();
}

void ConditionView::loadFromStore() {
    // The form takes the store's answers over the current ones, and the repaint makes the pickers
    // show them.
    m_form.loadFromStore(m_store);
    showAnswers();
}

void ConditionView::saveCondition() {
    // The save may rewrite `lcd` and always sets `saved`, so the repaint shows the derived display
    // verdict in the judgement picker and reveals the "Saved." label.
    m_form.saveCondition(m_store);
    showAnswers();
}

void ConditionView::showAnswers() {
    for (const QString& panel : ConditionForm::panels()) {
        m_damage.value(panel)->setCurrentText(m_form.damage(panel));
        m_severity.value(panel)->setCurrentText(m_form.severity(panel));
        showSeverity(panel);
    }
    m_displayPart->setCurrentText(m_form.partD);
    m_batteryPart->setCurrentText(m_form.partB);
    m_judgement->setCurrentText(m_form.lcd);
    // The label stays hidden until the form has been saved once.
    m_saved->setVisible(m_form.saved);
}

void ConditionView::showSeverity(const QString& panel) {
    // `damage` reads "No damage" for a panel with no entry in `dmg`, so an untouched panel keeps
    // its severity picker hidden.
    m_severity.value(panel)->setVisible(m_form.damage(panel) != QStringLiteral("No damage"));
}

} // namespace velk
