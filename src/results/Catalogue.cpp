/*
 * Holds the fixed list of tests as id, name and group rows, and answers lookups over it. The list
 * is built once, on first use, and returned by reference, so the pointers catalogueTest hands out
 * stay valid for the program's life. Catalogue order is neither id order nor grouped: Battery &
 * Ports appears in two runs split by Cosmetic, and Storage & Identity and Connectivity come back
 * near the end. For that reason catalogueGroups removes repeats by first appearance, and
 * testsInGroup collects a group's rows from anywhere in the list. Every lookup is a linear scan.
 */
#include "Catalogue.h"

namespace velk {

namespace {

// Each group name is one shared local, so every row of a group carries the same string; grouping
// compares these strings exactly, and a misspelt name would become a group of its own.
QList<QTest> makeCatalogue() {
    const QString display = QStringLiteral("Display");
    const QString camera = QStringLiteral("Camera");
    const QString audio = QStringLiteral("Audio");
    const QString sensors = QStringLiteral("Sensors");
    const QString biometrics = QStringLiteral("Biometrics");
    const QString storage = QStringLiteral("Storage & Identity");
    const QString connectivity = QStringLiteral("Connectivity");
    const QString battery = QStringLiteral("Battery & Ports");
    const QString cosmetic = QStringLiteral("Cosmetic");
    const QString security = QStringLiteral("Security");
    // Rows are in display order, and the ids skip 29, 53, 56 and 69, so an id is not an index: row
    // 9 has id 64. If an id were ever repeated, catalogueTest would return the first such row.
    return {
        {1, QStringLiteral("Display illumination & brightness"), display},
        {2, QStringLiteral("LCD/OLED display integrity"), display},
        {3, QStringLiteral("Dead / stuck pixel inspection"), display},
        {4, QStringLiteral("Touchscreen digitizer"), display},
        {5, QStringLiteral("Multi-touch"), display},
        {6, QStringLiteral("Touch edge & corner response"), display},
        {7, QStringLiteral("Burn-in / image retention"), display},
        {8, QStringLiteral("Display colour & uniformity"), display},
        {64, QStringLiteral("Display refresh rate"), display},
        {65, QStringLiteral("Display resolution & density"), display},
        {76, QStringLiteral("Brightness range (dim to bright)"), display},
        {81, QStringLiteral("LCD panel: original or copy"), display},
        {16, QStringLiteral("Front camera capture"), camera},
        {17, QStringLiteral("Rear primary camera capture"), camera},
        {18, QStringLiteral("Ultrawide / telephoto modules"), camera},
        {19, QStringLiteral("Camera autofocus"), camera},
        {20, QStringLiteral("Flash / torch"), camera},
        {21, QStringLiteral("Video recording & playback"), camera},
        {22, QStringLiteral("Lens & image quality inspection"), camera},
        {70, QStringLiteral("Camera module count matches model spec"), camera},
        {9, QStringLiteral("Loudspeaker playback"), audio},
        {10, QStringLiteral("Earpiece / receiver playback"), audio},
        {11, QStringLiteral("Primary microphone recording"), audio},
        {12, QStringLiteral("Secondary microphone recording"), audio},
        {13, QStringLiteral("Noise-cancellation microphone"), audio},
        {14, QStringLiteral("Headphone / audio output"), audio},
        {15, QStringLiteral("Vibration / haptic motor"), audio},
        {71, QStringLiteral("Stereo speaker left/right balance"), audio},
        {33, QStringLiteral("Proximity sensor"), sensors},
        {34, QStringLiteral("Ambient light sensor"), sensors},
        {35, QStringLiteral("Accelerometer"), sensors},
        {36, QStringLiteral("Gyroscope"), sensors},
        {37, QStringLiteral("Magnetometer / compass"), sensors},
        {38, QStringLiteral("Barometer (where present)"), sensors},
        {41, QStringLiteral("Auto-rotation & orientation"), sensors},
        {39, QStringLiteral("Fingerprint sensor"), biometrics},
        {40, QStringLiteral("Face authentication hardware"), biometrics},
        {77, QStringLiteral("Storage read/write integrity & speed"), storage},
        {78, QStringLiteral("RAM integrity"), storage},
        {42, QStringLiteral("Wi-Fi"), connectivity},
        {43, QStringLiteral("Bluetooth"), connectivity},
        {44, QStringLiteral("GPS / location hardware"), connectivity},
        {45, QStringLiteral("NFC (where present)"), connectivity},
        {47, QStringLiteral("Cellular network & signal"), connectivity},
        {48, QStringLiteral("Mobile data connectivity"), connectivity},
        {49, QStringLiteral("Call & earpiece path"), connectivity},
        {50, QStringLiteral("SMS capability"), connectivity},
        {59, QStringLiteral("Mobile network generation (4G/5G)"), connectivity},
        {62, QStringLiteral("Wi-Fi connected to a network"), connectivity},
        {63, QStringLiteral("Bluetooth LE support"), connectivity},
        {72, QStringLiteral("Bluetooth audio pairing"), connectivity},
        {25, QStringLiteral("Battery temperature & voltage"), battery},
        {26, QStringLiteral("USB charging port & stability"), battery},
        {27, QStringLiteral("USB data connection"), battery},
        {28, QStringLiteral("Wireless charging"), battery},
        {30, QStringLiteral("Power button"), battery},
        {31, QStringLiteral("Volume buttons"), battery},
        {32, QStringLiteral("Other physical keys"), battery},
        {66, QStringLiteral("Charging current reported"), battery},
        {73, QStringLiteral("Charging port physical condition"), battery},
        {80, QStringLiteral("Charging stability (10 s sample)"), battery},
        {58, QStringLiteral("Cosmetic condition inspection"), cosmetic},
        {74, QStringLiteral("SIM tray & liquid-damage indicator"), cosmetic},
        {75, QStringLiteral("Accessories present (charger/cable/box)"), cosmetic},
        {23, QStringLiteral("Battery level & charging status"), battery},
        {24, QStringLiteral("Battery health (OS-reported)"), battery},
        {67, QStringLiteral("Battery cycle count"), battery},
        {79, QStringLiteral("Battery capacity / life (health %)"), battery},
        {51, QStringLiteral("Reported RAM & storage"), storage},
        {52, QStringLiteral("Available storage / R/W health"), storage},
        {54, QStringLiteral("Manufacturer, model & OS"), storage},
        {55, QStringLiteral("IMEI (typed or scanned)"), storage},
        {46, QStringLiteral("SIM detection"), connectivity},
        {60, QStringLiteral("Second SIM slot"), connectivity},
        {61, QStringLiteral("eSIM hardware"), connectivity},
        {57, QStringLiteral("Root / system integrity (jailbreak check)"), security},
        {68, QStringLiteral("Security patch level (iOS version)"), security},
        {82, QStringLiteral("Stolen / blacklisted IMEI check (KYM)"), security},
    };
}

} // namespace

const QList<QTest>& catalogue() {
    // A function-local static is initialised once, even when first called from several threads,
    // and its rows never move afterwards.
    static const QList<QTest> rows = makeCatalogue();
    return rows;
}

const QTest* catalogueTest(qint64 id) {
    // Scans in catalogue order. For example, id 23 is the 65th row, found after 64 comparisons,
    // and id 29 runs through all 78 rows and gives null.
    for (const QTest& test : catalogue()) {
        if (test.id == id)
            return &test;
    }
    return nullptr;
}

const QStringList& catalogueGroups() {
    // Computed once on first call by an immediately invoked lambda. This yields ten groups:
    // Display, Camera, Audio, Sensors, Biometrics, Storage & Identity, Connectivity, Battery &
    // Ports, Cosmetic and Security.
    static const QStringList groups = [] {
        QStringList names;
        for (const QTest& test : catalogue()) {
            // The later Battery & Ports, Storage & Identity and Connectivity rows add nothing
            // here, because their names are already in the list; a linear contains is enough for
            // ten names.
            if (!names.contains(test.group))
                names.append(test.group);
        }
        return names;
    }();
    return groups;
}

// Builds a new list on every call; a name that is not a group gives an empty list. For example,
// "Battery & Ports" gives 14 rows: the ten before Cosmetic, then 23, 24, 67 and 79, so ids are not
// sorted within a group.
QList<QTest> testsInGroup(const QString& group) {
    QList<QTest> tests;
    for (const QTest& test : catalogue()) {
        if (test.group == group)
            tests.append(test);
    }
    return tests;
}

} // namespace velk
