#pragma once

#include "ConditionForm.h"
#include "ui/Page.h"

#include <QHash>

namespace velk {

class Button;
class InsetGroupedList;
class Label;
class MenuPicker;
class ResultStore;
class SegmentedPicker;
struct Environment;

// The phone-condition form: the damage of each panel, the display and battery part answers, the
// operator's judgement of the display and "Save condition". The answers stay in the form until
// they are saved; each time the screen is shown it takes the store's answers again.
//     stack->push(new ConditionView(env));
class ConditionView : public Page {
    Q_OBJECT

public:
    explicit ConditionView(const Environment& env, QWidget* parent = nullptr);

    const ConditionForm& form() const { return m_form; }
    // Takes the store's answers (runs each time the screen is shown).
    void loadFromStore();
    // What "Save condition" does.
    void saveCondition();

    // The controls, for tests and screenshots.
    MenuPicker* damagePicker(const QString& panel) const { return m_damage.value(panel); }
    MenuPicker* severityPicker(const QString& panel) const { return m_severity.value(panel); }
    MenuPicker* displayPartPicker() const { return m_displayPart; }
    MenuPicker* batteryPartPicker() const { return m_batteryPart; }
    SegmentedPicker* judgementPicker() const { return m_judgement; }
    Button* saveButton() const { return m_save; }
    Label* savedLabel() const { return m_saved; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addPanelSection(InsetGroupedList* list, const QString& panel);
    void addPartCheckSection(InsetGroupedList* list);
    void addSaveSection(InsetGroupedList* list);
    void showAnswers();
    void showSeverity(const QString& panel);

    ResultStore& m_store;
    ConditionForm m_form;
    QHash<QString, MenuPicker*> m_damage;
    QHash<QString, MenuPicker*> m_severity;
    MenuPicker* m_displayPart = nullptr;
    MenuPicker* m_batteryPart = nullptr;
    SegmentedPicker* m_judgement = nullptr;
    Button* m_save = nullptr;
    Label* m_saved = nullptr;
};

} // namespace velk
