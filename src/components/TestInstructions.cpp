/*
 * Keeps the how-to sentences of the hands-on tests as a list of id and sentence pairs and turns
 * that list, a single time, into one hash that every lookup shares. instructionTable builds the
 * list fresh at each call, but testInstructions calls it only while initialising its
 * function-local static. testInstruction then looks up one id in that shared hash. Once the pairs
 * are hashed, their order in the table no longer matters, and an id with no entry simply has no
 * sentence.
 */
#include "TestInstructions.h"

#include <QList>
#include <utility>

namespace velk {

namespace {

// India's national portal for checking a phone's IMEI against stolen and lost phones.
const char* const stolenPhonePortalIndia = "www.ceir.gov.in";

// Returns a new list of pairs at every call, and here only the one-time initialiser in
// testInstructions calls it. The ids are test ids with gaps, such as 23, 24 and 51 to 57, and
// those tests get no sentence. Entries need not be in id order: 82 comes before 81, and the hash
// makes that harmless.
QList<std::pair<qint64, QString>> instructionTable() {
    // Each literal is decoded as Latin-1, so a sentence must keep to that character set. The plain
    // ASCII the header promises decodes unchanged under Latin-1.
    const auto text = [](const char* sentence) { return QString::fromLatin1(sentence); };
    // The braced list converts straight into the returned QList of pairs. The entry for 82 is
    // built by joining three QStrings, so the portal constant stays in one named place.
    return {
        {1, text("Open the full-screen colour test and tap through every colour. Brightness must look even, "
                 "no dark or dim patch.")},
        {2, text("In the full-screen colour test look for lines, bleeding edges, ghost images or spots on "
                 "every colour.")},
        {3,
         text("In the full-screen colour test look for dots that stay black on a colour screen or bright on "
              "the black screen. Count them.")},
        {4, text("Open the touch grid and touch every cell until all turn green. A cell that stays grey is a "
                 "dead zone.")},
        {5,
         text("Open the multi-touch test and put 5 fingers on the screen at the same time. All 5 must show "
              "a number.")},
        {6, text("Open the edge test and run a finger around the border until all 32 border cells turn "
                 "green.")},
        {7, text("Run the burn-in test (about 50 seconds). Look at the grey screen for a faint ghost of the "
                 "earlier pattern.")},
        {8, text("In the full-screen colour test compare white and grey: no yellow, blue or pink tint, no "
                 "uneven shade.")},
        {9, text("Press Play. The loudspeaker must be loud and clean: no crackle, rattle or distortion. The "
                 "app also measures how loud it is.")},
        {10, text("Hold the top of the phone near your ear or the front mic. Press Play: a clean tone must "
                  "come from the earpiece.")},
        {11, text("Press Measure and speak or clap near the bottom of the phone. The app measures the "
                  "microphone level in dB.")},
        {12, text("Press Measure and speak near the front of the phone. This tests the second microphone (if "
                  "this model has one).")},
        {13, text("Press Measure and speak near the back / top of the phone. This tests the noise-cancelling "
                  "microphone (if present).")},
        {14, text("Plug in headphones (or connect Bluetooth), press Play and listen on both sides.")},
        {15, text("Press Vibrate. Hold the phone and feel three strong pulses.")},
        {16, text("Open the front camera, capture a photo, look at the picture: clear, no spots, no green or "
                  "pink cast.")},
        {17, text("Open the rear camera, capture a photo of something detailed: sharp, no spots, no dirt "
                  "inside the lens.")},
        {18,
         text("Test each extra lens the app finds (ultra-wide, telephoto): capture one photo with each.")},
        {19, text("Point at something near, tap on it, then point at something far and tap: the focus must "
                  "change and lock.")},
        {20, text("Turn the torch on, then off. Then capture a photo with flash. The light must come on each "
                  "time.")},
        {21, text("Record 5 seconds of video with sound, then play it back: picture and sound must both be "
                  "there.")},
        {22,
         text("Capture a photo and look closely at the picture and the lens for dirt, fog, scratches or a "
              "hazy patch.")},
        {25, text("Read from the OS. If the phone feels hot or the thermal state is serious, mark Fail.")},
        {26, text("Plug in a charger cable. The app watches for charging to start.")},
        {27, text("A computer seeing this phone over USB proves the data lines. Do it on the PC.")},
        {28,
         text("Unplug the cable, then put the phone on a wireless (Qi / MagSafe) charger. The app watches "
              "for charging to start.")},
        {29, text("Inspect the phone: iPhone 7 and newer have no headphone jack.")},
        {30,
         text("Press the side (power) button once to lock the screen, wait 2 seconds, wake and unlock the "
              "phone.")},
        {31, text("Press Volume UP once, then Volume DOWN once. The app watches the volume change.")},
        {32,
         text("Test the mute switch / Action button if the phone has one, and any other key. Flip or press "
              "each and see the phone react.")},
        {33, text("Cover the top of the screen next to the earpiece with your hand, then uncover it.")},
        {34,
         text("Auto-Brightness must be ON (Settings > Display). Cover the top of the phone, then point it "
              "at a bright light. The brightness value changes.")},
        {35, text("Tilt and shake the phone. The three numbers must change smoothly.")},
        {36, text("Turn the phone around in your hand. The rotation numbers must change.")},
        {37,
         text("Turn the phone slowly in a full circle. The compass field numbers must change and stay in a "
              "normal range.")},
        {38, text("The pressure number should show a normal value (about 95 to 105 kPa near sea level).")},
        {39, text("Run the real Touch ID test: touch the sensor with an enrolled finger.")},
        {40, text("Run the real Face ID test: look at the phone.")},
        {41, text("Turn the phone to portrait, landscape left, landscape right. The app records the "
                  "orientations it sees.")},
        {42, text("Join a Wi-Fi network (Settings > Wi-Fi) and run the automatic tests.")},
        {43, text("Bluetooth must be ON. Run the automatic tests.")},
        {44, text("Go near a window or outside. The automatic test waits for a GPS fix.")},
        {45, text("NFC hardware is detected by the automatic test.")},
        {46, text("Insert a SIM card. The automatic test counts the SIMs the phone sees.")},
        {47, text("Needs a SIM with signal. The automatic test reads the network type.")},
        {48, text("Needs a SIM with mobile data ON. The automatic test checks for a cellular path.")},
        {49, text("Enter a number you are allowed to call (for example your own second phone), press Call, "
                  "speak and listen both ways, then end the call.")},
        {50, text("Enter a number you are allowed to message, press Compose, send the test text.")},
        {58, text("Fill in the phone condition screen (every panel and its damage).")},
        {60, text("A second physical SIM slot exists only on some models. The automatic test counts SIM "
                  "services.")},
        {61, text("eSIM hardware is detected by the automatic test.")},
        {66, text("Charging speed is measured by the app as % per minute while the charger is connected.")},
        {70, text("The app counts the rear lenses. Compare with the model's spec sheet.")},
        {71, text("Press Play: the tone plays on the left, then on the right. The app measures each side in "
                  "dB.")},
        {72,
         text("Connect a Bluetooth speaker or headphones, press Play and listen. The app checks the audio "
              "is routed over Bluetooth.")},
        {73,
         text("Look into the charging port with a torch: clean, no bent pins, no lint. The cable must click "
              "in firmly.")},
        {74,
         text("Eject the SIM tray with a pin: tray present and fits, the liquid contact indicator (inside "
              "the slot) is white or silver, not red or pink.")},
        {75, text("Check the accessories against what was declared: charger, cable, box.")},
        {76, text("Drag the slider to the lowest and the highest brightness. The screen must clearly dim and "
                  "brighten.")},
        {82, text("Dial *#06# to read the IMEI, check it on your country's stolen-phone portal (India: ") +
                 text(stolenPhonePortalIndia) + text("), and confirm it is clean.")},
        {81,
         text("Read Settings > General > About > Parts and Service History and choose what it says for the "
              "display.")},
    };
}

} // namespace

// Returns a reference to the one shared hash, never a copy. The reference stays valid until static
// objects are destroyed at program exit, and nothing here ever changes the hash after it is built.
const QHash<qint64, QString>& testInstructions() {
    // The immediately invoked lambda runs only on the first call. C++ guarantees that a
    // function-local static is initialised exactly once, even when several threads arrive
    // together, and later calls skip straight to the return.
    static const QHash<qint64, QString> instructions = [] {
        const QList<std::pair<qint64, QString>> table = instructionTable();
        QHash<qint64, QString> map;
        // The number of pairs is an upper bound on the number of distinct keys, so reserving it
        // avoids rehashing while the loop fills the hash.
        map.reserve(table.size());
        // insert replaces any earlier value stored under the same id. If an id were listed twice,
        // the later sentence would win and the hash would hold fewer entries than the table.
        for (const auto& [id, text] : table)
            map.insert(id, text);
        return map;
    }();
    return instructions;
}

// Gives the stored sentence for a known id and nullopt for any other. For example, 15 yields the
// Vibrate sentence, while 23 or an id outside the catalogue yields nullopt.
std::optional<QString> testInstruction(qint64 testId) {
    const QHash<qint64, QString>& instructions = testInstructions();
    // constFind searches without creating an entry, so asking for a missing id leaves the shared
    // hash unchanged.
    const auto found = instructions.constFind(testId);
    if (found == instructions.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace velk
