/*
 * Checks that dbusValue returns a value only when the variant holds exactly the requested type,
 * also after unwrapping a QDBusVariant, and that dbusProperty looks a name up in a property map
 * with the same rule.
 */
#include "platform/linux/common/DBusValue.h"
#include "support/TestMain.h"

#include <QDBusObjectPath>
#include <QObject>
#include <QTest>

// Values from the bus are taken only in the type that is due; anything else counts as missing.
class TestDBusValue : public QObject {
    Q_OBJECT

private slots:
    void valuesOfAnotherTypeAreMissing() {
        using velk::dbusValue;
        QCOMPARE(dbusValue<bool>(QVariant(true)), std::optional<bool>(true));
        QCOMPARE(dbusValue<bool>(QVariant::fromValue(QDBusVariant(false))), std::optional<bool>(false));
        QCOMPARE(dbusValue<bool>(QVariant(QStringLiteral("no"))), std::nullopt);
        // An unsigned 1 is not taken as a bool, and neither a signed 7 nor a double 7.0 is taken
        // as uint.
        QCOMPARE(dbusValue<bool>(QVariant(1u)), std::nullopt);
        QCOMPARE(dbusValue<bool>(QVariant()), std::nullopt);
        QCOMPARE(dbusValue<uint>(QVariant(7u)), std::optional<uint>(7u));
        QCOMPARE(dbusValue<uint>(QVariant(7)), std::nullopt);
        QCOMPARE(dbusValue<uint>(QVariant(7.0)), std::nullopt);
        QCOMPARE(dbusValue<QString>(QVariant(QStringLiteral("normal"))), std::optional<QString>("normal"));
        // An object path is not a string, even though it carries text.
        QCOMPARE(dbusValue<QString>(QVariant::fromValue(QDBusObjectPath("/a"))), std::nullopt);
        QCOMPARE(dbusValue<QDBusObjectPath>(QVariant::fromValue(QDBusObjectPath("/a")))->path(), "/a");
    }

    void propertiesAreLookedUpByName() {
        const QVariantMap properties{{"HasProximity", true}, {"ProximityNear", "yes"}};
        QCOMPARE(velk::dbusProperty<bool>(properties, "HasProximity"), std::optional<bool>(true));
        // A present key holding the wrong type counts as missing, the same as an absent key.
        QCOMPARE(velk::dbusProperty<bool>(properties, "ProximityNear"), std::nullopt);
        QCOMPARE(velk::dbusProperty<bool>(properties, "Absent"), std::nullopt);
    }
};

VELK_TEST_MAIN(TestDBusValue)
#include "TestDBusValue.moc"
