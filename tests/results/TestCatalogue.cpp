/*
 * Checks the fixed catalogue of diagnostic tests and the small conversions around it. It covers
 * the row count, order and id gaps of the list from catalogue(), how rows fall into groups, and
 * that each named TestId constant leads to the row with the expected name. It also checks the
 * exact-match text forms of TestStatus and TestMethod in both directions, and which strings
 * isValidIMEI accepts. Each check is a Qt Test slot, several driven by a _data table whose rows
 * QFETCH reads back one at a time. The slots share no state, so they can run in any order.
 */
#include "results/Catalogue.h"
#include "results/Imei.h"
#include "results/TestIds.h"
#include "results/TestStatus.h"
#include "support/TestMain.h"

#include <QSet>

// Qt Test runs each private slot as a test case, and a slot named X_data supplies the row table
// for slot X.
class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    // The catalogue is a fixed list, so its size, its two ends and its ids are pinned exactly. Any
    // row that is added, removed or moved must be matched here.
    void catalogueHoldsTheFixedRowsInOrder() {
        const auto& rows = velk::catalogue();
        // The 78 rows are the ids 1 to 82 less the four gaps checked below: 82 - 4 = 78.
        QCOMPARE(rows.size(), 78);
        // QTest rows are compared whole, so id, name and group must all match. The extra
        // parentheses stop the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(rows.first(), (velk::QTest{1, QStringLiteral("Display illumination & brightness"),
                                            QStringLiteral("Display")}));
        QCOMPARE(rows.last(), (velk::QTest{82, QStringLiteral("Stolen / blacklisted IMEI check (KYM)"),
                                           QStringLiteral("Security")}));

        // Counting distinct ids in a set rules out duplicates: 78 rows must give 78 set entries.
        QSet<qint64> ids;
        for (const auto& test : rows)
            ids.insert(test.id);
        QCOMPARE(ids.size(), 78);
        // Walks every id from 1 to 82. Each must be present except 29, 53, 56 and 69, which must
        // be absent, so the list has exactly those gaps.
        for (qint64 id = 1; id <= 82; ++id)
            QCOMPARE(ids.contains(id), id != 29 && id != 53 && id != 56 && id != 69);

        // Test 23 sits after 75, not after 80.
        qsizetype at23 = -1, at75 = -1;
        // Both positions start at -1. If id 75 were missing, at75 would stay -1 and the check
        // would demand row 23 at index 0, which the first-row check above already rules out.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].id == 23)
                at23 = i;
            if (rows[i].id == 75)
                at75 = i;
        }
        QCOMPARE(at23, at75 + 1);
    }

    // Groups are listed in the order each first appears in the catalogue, not alphabetically. A
    // group's tests keep catalogue order rather than id order.
    void groupsComeInOrderOfFirstAppearance() {
        const QStringList expected = {
            "Display",      "Camera",          "Audio",    "Sensors", "Biometrics", "Storage & Identity",
            "Connectivity", "Battery & Ports", "Cosmetic", "Security"};
        QCOMPARE(velk::catalogueGroups(), expected);

        QList<qint64> connectivity;
        for (const auto& test : velk::testsInGroup(QStringLiteral("Connectivity")))
            connectivity.append(test.id);
        // Connectivity is not sorted by id: 46, 60 and 61 come after 72, which is where those rows
        // sit in the catalogue.
        QCOMPARE(connectivity, (QList<qint64>{42, 43, 44, 45, 47, 48, 49, 50, 59, 62, 63, 72, 46, 60, 61}));

        // One size per group, in the same order as expected. They add up to 12+8+8+7+2+6+15+14+3+3
        // = 78, so the ten groups account for every catalogue row.
        const QList<int> sizes = {12, 8, 8, 7, 2, 6, 15, 14, 3, 3};
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(velk::testsInGroup(expected[i]).size(), sizes[i]);
    }

    // One row per named id, giving the catalogue name that id must resolve to. Renaming a
    // catalogue entry or moving a constant to another id breaks the matching row here.
    void namedIdsAreTheirCatalogueRows_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("displayIllumination")
            << velk::TestId::displayIllumination << QStringLiteral("Display illumination & brightness");
        QTest::newRow("displayIntegrity")
            << velk::TestId::displayIntegrity << QStringLiteral("LCD/OLED display integrity");
        QTest::newRow("deadPixels") << velk::TestId::deadPixels
                                    << QStringLiteral("Dead / stuck pixel inspection");
        QTest::newRow("touchDigitizer")
            << velk::TestId::touchDigitizer << QStringLiteral("Touchscreen digitizer");
        QTest::newRow("multiTouch") << velk::TestId::multiTouch << QStringLiteral("Multi-touch");
        QTest::newRow("touchEdges") << velk::TestId::touchEdges
                                    << QStringLiteral("Touch edge & corner response");
        QTest::newRow("burnIn") << velk::TestId::burnIn << QStringLiteral("Burn-in / image retention");
        QTest::newRow("displayColour")
            << velk::TestId::displayColour << QStringLiteral("Display colour & uniformity");
        QTest::newRow("refreshRate") << velk::TestId::refreshRate << QStringLiteral("Display refresh rate");
        QTest::newRow("resolution") << velk::TestId::resolution
                                    << QStringLiteral("Display resolution & density");
        QTest::newRow("brightnessRange")
            << velk::TestId::brightnessRange << QStringLiteral("Brightness range (dim to bright)");
        QTest::newRow("lcdOriginal") << velk::TestId::lcdOriginal
                                     << QStringLiteral("LCD panel: original or copy");
        QTest::newRow("frontCamera") << velk::TestId::frontCamera << QStringLiteral("Front camera capture");
        QTest::newRow("rearCamera") << velk::TestId::rearCamera
                                    << QStringLiteral("Rear primary camera capture");
        QTest::newRow("extraLenses") << velk::TestId::extraLenses
                                     << QStringLiteral("Ultrawide / telephoto modules");
        QTest::newRow("autofocus") << velk::TestId::autofocus << QStringLiteral("Camera autofocus");
        QTest::newRow("torch") << velk::TestId::torch << QStringLiteral("Flash / torch");
        QTest::newRow("video") << velk::TestId::video << QStringLiteral("Video recording & playback");
        QTest::newRow("lensQuality") << velk::TestId::lensQuality
                                     << QStringLiteral("Lens & image quality inspection");
        QTest::newRow("cameraCount") << velk::TestId::cameraCount
                                     << QStringLiteral("Camera module count matches model spec");
        QTest::newRow("loudspeaker") << velk::TestId::loudspeaker << QStringLiteral("Loudspeaker playback");
        QTest::newRow("earpiece") << velk::TestId::earpiece << QStringLiteral("Earpiece / receiver playback");
        QTest::newRow("primaryMicrophone")
            << velk::TestId::primaryMicrophone << QStringLiteral("Primary microphone recording");
        QTest::newRow("secondaryMicrophone")
            << velk::TestId::secondaryMicrophone << QStringLiteral("Secondary microphone recording");
        QTest::newRow("noiseCancellingMicrophone")
            << velk::TestId::noiseCancellingMicrophone << QStringLiteral("Noise-cancellation microphone");
        QTest::newRow("headphone") << velk::TestId::headphone << QStringLiteral("Headphone / audio output");
        QTest::newRow("vibration") << velk::TestId::vibration << QStringLiteral("Vibration / haptic motor");
        QTest::newRow("speakerBalance")
            << velk::TestId::speakerBalance << QStringLiteral("Stereo speaker left/right balance");
        QTest::newRow("proximity") << velk::TestId::proximity << QStringLiteral("Proximity sensor");
        QTest::newRow("ambientLight") << velk::TestId::ambientLight << QStringLiteral("Ambient light sensor");
        QTest::newRow("accelerometer") << velk::TestId::accelerometer << QStringLiteral("Accelerometer");
        QTest::newRow("gyroscope") << velk::TestId::gyroscope << QStringLiteral("Gyroscope");
        QTest::newRow("magnetometer")
            << velk::TestId::magnetometer << QStringLiteral("Magnetometer / compass");
        QTest::newRow("barometer") << velk::TestId::barometer << QStringLiteral("Barometer (where present)");
        QTest::newRow("rotation") << velk::TestId::rotation << QStringLiteral("Auto-rotation & orientation");
        QTest::newRow("fingerprint") << velk::TestId::fingerprint << QStringLiteral("Fingerprint sensor");
        QTest::newRow("faceAuthentication")
            << velk::TestId::faceAuthentication << QStringLiteral("Face authentication hardware");
        QTest::newRow("storageIntegrity")
            << velk::TestId::storageIntegrity << QStringLiteral("Storage read/write integrity & speed");
        QTest::newRow("ramIntegrity") << velk::TestId::ramIntegrity << QStringLiteral("RAM integrity");
        QTest::newRow("reportedMemory")
            << velk::TestId::reportedMemory << QStringLiteral("Reported RAM & storage");
        QTest::newRow("availableStorage")
            << velk::TestId::availableStorage << QStringLiteral("Available storage / R/W health");
        QTest::newRow("modelAndOs") << velk::TestId::modelAndOs << QStringLiteral("Manufacturer, model & OS");
        QTest::newRow("imei") << velk::TestId::imei << QStringLiteral("IMEI (typed or scanned)");
        QTest::newRow("wifi") << velk::TestId::wifi << QStringLiteral("Wi-Fi");
        QTest::newRow("bluetooth") << velk::TestId::bluetooth << QStringLiteral("Bluetooth");
        QTest::newRow("location") << velk::TestId::location << QStringLiteral("GPS / location hardware");
        QTest::newRow("nfc") << velk::TestId::nfc << QStringLiteral("NFC (where present)");
        QTest::newRow("simDetection") << velk::TestId::simDetection << QStringLiteral("SIM detection");
        QTest::newRow("cellular") << velk::TestId::cellular << QStringLiteral("Cellular network & signal");
        QTest::newRow("mobileData") << velk::TestId::mobileData << QStringLiteral("Mobile data connectivity");
        QTest::newRow("call") << velk::TestId::call << QStringLiteral("Call & earpiece path");
        QTest::newRow("sms") << velk::TestId::sms << QStringLiteral("SMS capability");
        QTest::newRow("networkGeneration")
            << velk::TestId::networkGeneration << QStringLiteral("Mobile network generation (4G/5G)");
        QTest::newRow("secondSim") << velk::TestId::secondSim << QStringLiteral("Second SIM slot");
        QTest::newRow("esim") << velk::TestId::esim << QStringLiteral("eSIM hardware");
        QTest::newRow("wifiConnected")
            << velk::TestId::wifiConnected << QStringLiteral("Wi-Fi connected to a network");
        QTest::newRow("bluetoothLe") << velk::TestId::bluetoothLe << QStringLiteral("Bluetooth LE support");
        QTest::newRow("bluetoothAudio")
            << velk::TestId::bluetoothAudio << QStringLiteral("Bluetooth audio pairing");
        QTest::newRow("batteryLevel")
            << velk::TestId::batteryLevel << QStringLiteral("Battery level & charging status");
        QTest::newRow("batteryHealth")
            << velk::TestId::batteryHealth << QStringLiteral("Battery health (OS-reported)");
        QTest::newRow("batteryTemperature")
            << velk::TestId::batteryTemperature << QStringLiteral("Battery temperature & voltage");
        QTest::newRow("usbCharging") << velk::TestId::usbCharging
                                     << QStringLiteral("USB charging port & stability");
        QTest::newRow("usbData") << velk::TestId::usbData << QStringLiteral("USB data connection");
        QTest::newRow("wirelessCharging")
            << velk::TestId::wirelessCharging << QStringLiteral("Wireless charging");
        QTest::newRow("powerButton") << velk::TestId::powerButton << QStringLiteral("Power button");
        QTest::newRow("volumeButtons") << velk::TestId::volumeButtons << QStringLiteral("Volume buttons");
        QTest::newRow("otherKeys") << velk::TestId::otherKeys << QStringLiteral("Other physical keys");
        QTest::newRow("chargingCurrent")
            << velk::TestId::chargingCurrent << QStringLiteral("Charging current reported");
        QTest::newRow("cycleCount") << velk::TestId::cycleCount << QStringLiteral("Battery cycle count");
        QTest::newRow("portCondition")
            << velk::TestId::portCondition << QStringLiteral("Charging port physical condition");
        QTest::newRow("batteryCapacity")
            << velk::TestId::batteryCapacity << QStringLiteral("Battery capacity / life (health %)");
        QTest::newRow("chargingStability")
            << velk::TestId::chargingStability << QStringLiteral("Charging stability (10 s sample)");
        QTest::newRow("cosmeticCondition")
            << velk::TestId::cosmeticCondition << QStringLiteral("Cosmetic condition inspection");
        QTest::newRow("simTrayAndLiquid")
            << velk::TestId::simTrayAndLiquid << QStringLiteral("SIM tray & liquid-damage indicator");
        QTest::newRow("accessories") << velk::TestId::accessories
                                     << QStringLiteral("Accessories present (charger/cable/box)");
        QTest::newRow("systemIntegrity")
            << velk::TestId::systemIntegrity << QStringLiteral("Root / system integrity (jailbreak check)");
        QTest::newRow("securityPatch")
            << velk::TestId::securityPatch << QStringLiteral("Security patch level (iOS version)");
        QTest::newRow("blacklistCheck")
            << velk::TestId::blacklistCheck << QStringLiteral("Stolen / blacklisted IMEI check (KYM)");
    }
    // catalogueTest returns a pointer, and QVERIFY stops the row before the dereference below when
    // no row was found for the id.
    void namedIdsAreTheirCatalogueRows() {
        QFETCH(qint64, id);
        QFETCH(QString, name);
        const velk::QTest* test = velk::catalogueTest(id);
        QVERIFY(test);
        QCOMPARE(test->name, name);
    }

    // The status column holds the enum as an int, with -1 meaning the text must not convert at
    // all.
    void statusTextsConvertBothWays_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status"); // -1: none
        QTest::newRow("PASS") << "PASS" << int(velk::TestStatus::pass);
        QTest::newRow("FAIL") << "FAIL" << int(velk::TestStatus::fail);
        QTest::newRow("NOT_APPLICABLE") << "NOT_APPLICABLE" << int(velk::TestStatus::na);
        QTest::newRow("UNSUPPORTED") << "UNSUPPORTED" << int(velk::TestStatus::unsupported);
        QTest::newRow("INCONCLUSIVE") << "INCONCLUSIVE" << int(velk::TestStatus::inconclusive);
        QTest::newRow("BLOCKED") << "BLOCKED" << int(velk::TestStatus::blocked);
        // N/A is refused even though the na status exists, because its raw text is NOT_APPLICABLE.
        // Parsing takes only the exact raw text, with no case folding or trimming, as the next
        // three rows also show.
        QTest::newRow("chip text N/A") << "N/A" << -1;
        QTest::newRow("lower case") << "not_applicable" << -1;
        QTest::newRow("trailing blank") << "PASS " << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void statusTextsConvertBothWays() {
        QFETCH(QString, text);
        QFETCH(int, status);
        // testStatusFromRaw returns an optional, which must be empty for every -1 row.
        const auto converted = velk::testStatusFromRaw(text);
        if (status < 0) {
            QVERIFY(!converted);
            return;
        }
        QVERIFY(converted);
        QCOMPARE(int(*converted), status);
        // Converting back through rawValue must give the very same text, so each status has a
        // single raw form.
        QCOMPARE(velk::rawValue(*converted), text);
    }

    // Method texts carry the apk- prefix and parse only on an exact match. The bare suffix and the
    // upper-cased text give no method.
    void methodTextsConvertBothWays() {
        QCOMPARE(velk::rawValue(velk::TestMethod::automated), QStringLiteral("apk-automated"));
        QCOMPARE(velk::rawValue(velk::TestMethod::operatorConfirmed),
                 QStringLiteral("apk-operator-confirmed"));
        QCOMPARE(velk::testMethodFromRaw(QStringLiteral("apk-automated")), velk::TestMethod::automated);
        QCOMPARE(velk::testMethodFromRaw(QStringLiteral("apk-operator-confirmed")),
                 velk::TestMethod::operatorConfirmed);
        QVERIFY(!velk::testMethodFromRaw(QStringLiteral("automated")));
        QVERIFY(!velk::testMethodFromRaw(QStringLiteral("APK-AUTOMATED")));
    }

    // Only exactly 15 ASCII digits whose last digit fits the rest pass. The all-zero and all-nine
    // rows show the leading digits are not restricted. Changing only the final 8 to 9 turns a
    // valid number invalid, so the last digit is checked against the others.
    void imeiRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "490154203237518" << true;
        QTest::newRow("fifteen zeros") << "000000000000000" << true;
        QTest::newRow("any reporting body") << "999999999999994" << true;
        QTest::newRow("last digit changed") << "490154203237519" << false;
        QTest::newRow("empty") << "" << false;
        // One digit too few or one too many is refused, so the length is exact.
        QTest::newRow("14 digits") << "49015420323751" << false;
        QTest::newRow("16 digits") << "4901542032375180" << false;
        // Whitespace anywhere, including a leading blank or a trailing line break, is refused
        // rather than trimmed.
        QTest::newRow("blank inside") << "4901542 03237518" << false;
        QTest::newRow("blank around") << " 490154203237518" << false;
        QTest::newRow("trailing line break") << "490154203237518\n" << false;
        // A non-ASCII digit in last place is refused, so only 0 to 9 count as digits even where
        // Unicode treats the character as a decimal digit.
        QTest::newRow("full-width digit") << QString::fromUtf8("49015420323751\xef\xbc\x98") << false;
        QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("49015420323751\xd9\xa8") << false;
        // The combining mark makes 16 code units even though the text still looks like 15 digits,
        // and it must be refused.
        QTest::newRow("digit with combining mark") << QString::fromUtf8("49015420323751"
                                                                        "8\xcc\x81")
                                                   << false;
        QTest::newRow("letter") << "49015420323751a" << false;
    }
    // The bool result is compared directly, so accepted and refused rows are both checked.
    void imeiRule() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(velk::isValidIMEI(text), valid);
    }
};

VELK_TEST_MAIN(TestCatalogue)
#include "TestCatalogue.moc"
