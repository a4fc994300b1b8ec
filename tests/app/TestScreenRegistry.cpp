/*
 * Checks that the screen registry is consistent. Each screen id is listed once with a title and,
 * where it has one, a selector that no other entry uses, and makeAppScreen builds a page for every
 * entry. The checklist groups tied to screens are catalogue groups in a fixed order that
 * screenOfGroup maps back to their own entries. Cosmetic, Security and the empty group map to no
 * screen.
 */
#include "app/AppScreens.h"
#include "app/ScreenRegistry.h"
#include "results/Catalogue.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Page.h"

#include <QSet>
#include <memory>

using velk::ScreenId;

class TestScreenRegistry : public QObject {
    Q_OBJECT

private slots:
    void everyScreenIsListedOnceAndMakesItsPage() {
        velk::TestEnvironment t;
        t.env.makeScreen = velk::makeAppScreen;
        QSet<int> listed;
        QSet<QString> selectors;
        for (const velk::ScreenEntry& entry : velk::screenRegistry()) {
            // A repeated id fails, and the failure message names the entry's title.
            QVERIFY2(!listed.contains(int(entry.id)), qPrintable(entry.title));
            listed.insert(int(entry.id));
            QVERIFY(!entry.title.isEmpty());
            // Entries without a selector are allowed; only non-empty selectors must be unique.
            if (!entry.selector.isEmpty()) {
                QVERIFY2(!selectors.contains(entry.selector), qPrintable(entry.selector));
                selectors.insert(entry.selector);
            }
            const std::unique_ptr<velk::Page> page(velk::makeAppScreen(entry.id, t.env));
            QVERIFY2(page, qPrintable(entry.title));
        }
        // With no duplicates, the count must equal Panic's value plus one, so the registry is
        // expected to list that many distinct ids.
        QCOMPARE(listed.size(), int(ScreenId::Panic) + 1);
    }

    void checklistGroupsWithAScreenLeaveOutCosmeticAndSecurity() {
        QStringList groups;
        for (const velk::ScreenEntry& entry : velk::screenRegistry()) {
            if (entry.group.isEmpty())
                continue;
            QVERIFY2(velk::catalogueGroups().contains(entry.group), qPrintable(entry.group));
            // screenOfGroup gives null or an entry, and here it must find this very entry again.
            QCOMPARE(velk::screenOfGroup(entry.group)->id, entry.id);
            groups.append(entry.group);
        }
        // The order of groups is the order of the registry.
        QCOMPARE(groups, (QStringList{"Display", "Camera", "Audio", "Sensors", "Biometrics", "Connectivity",
                                      "Battery & Ports", "Storage & Identity"}));
        QVERIFY(!velk::screenOfGroup(QStringLiteral("Cosmetic")));
        QVERIFY(!velk::screenOfGroup(QStringLiteral("Security")));
        QVERIFY(!velk::screenOfGroup(QString()));
    }
};

VELK_TEST_MAIN(TestScreenRegistry)
#include "TestScreenRegistry.moc"
