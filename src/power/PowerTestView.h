/*
 * A page that holds its own copy of the Environment and references to the two probes it drives,
 * and keeps a pointer to each card, button, status label and absent-part line it builds, so that
 * callers can reach every widget through a plain accessor. The widget pointers start as null and
 * are filled in by the three private build steps, each of which is handed the ListSection it
 * fills. The page overrides showEvent and hideEvent.
 */
#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

class AbsentPartLine;
class BatteryHealthCard;
class ButtonWatcher;
class Button;
class ChargeProbe;
class InspectionCard;
class Label;
class TestCard;
class WirelessProbe;

// The battery, charging, buttons and charging-port tests. The charging and wireless probes are the
// app's own (they outlive the screen, so a run goes on and a screen shown anew shows it).
class PowerTestView : public Page {
    Q_OBJECT

public:
    explicit PowerTestView(const Environment& env, QWidget* parent = nullptr);

    // Each accessor returns the stored pointer as it is, which is null until the matching build
    // step has set it.
    BatteryHealthCard* healthCard() const { return m_health; }
    Button* chargeButton() const { return m_chargeButton; }
    Label* chargeStatus() const { return m_chargeStatus; }
    TestCard* wirelessCard() const { return m_wirelessCard; }
    Button* wirelessButton() const { return m_wirelessButton; }
    Label* wirelessStatus() const { return m_wirelessStatus; }
    ButtonWatcher* buttons() const { return m_buttons; }
    TestCard* powerCard() const { return m_powerCard; }
    TestCard* volumeCard() const { return m_volumeCard; }
    Label* powerLine() const { return m_powerLine; }
    Label* volumeLine() const { return m_volumeLine; }
    AbsentPartLine* powerAbsentLine() const { return m_powerAbsent; }
    AbsentPartLine* volumeAbsentLine() const { return m_volumeAbsent; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The elaborated specifier `class ListSection` declares ListSection in namespace velk at this
    // point, so the next two declarations can name it without the keyword.
    void buildCharging(class ListSection* section);
    void buildWireless(ListSection* section);
    void buildButtons(ListSection* section);
    void refreshButtons();
    bool lockAbsent() const;
    bool volumeAbsent() const;

    // Held by value, so the caller's Environment object does not have to outlive the page.
    Environment m_env;
    // References are bound once in the constructor and never reseated, so each probe must stay
    // alive for as long as this page does.
    ChargeProbe& m_probe;
    WirelessProbe& m_wireless;
    BatteryHealthCard* m_health = nullptr;
    Button* m_chargeButton = nullptr;
    Label* m_chargeStatus = nullptr;
    TestCard* m_wirelessCard = nullptr;
    Button* m_wirelessButton = nullptr;
    Label* m_wirelessStatus = nullptr;
    ButtonWatcher* m_buttons = nullptr;
    TestCard* m_powerCard = nullptr;
    TestCard* m_volumeCard = nullptr;
    Label* m_powerLine = nullptr;
    Label* m_volumeLine = nullptr;
    AbsentPartLine* m_powerAbsent = nullptr;
    AbsentPartLine* m_volumeAbsent = nullptr;
};

} // namespace velk
