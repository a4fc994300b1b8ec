/*
 * Builds synthetic panic report files for the benchmarks: a JSON header line followed by a JSON
 * body whose panic text sits escaped in a string field. panicText composes a panic message from a
 * rotating signature, fixed kernel details and random addresses. reportFile wraps such text with
 * stackshot-like process filler and a notes string padded to an exact byte size, while
 * craftedReportFile packs one body with many findings. All randomness comes from the caller's
 * QRandomGenerator, so the same seed and call order give the same bytes. writeFile stores the
 * result and ends the program on any failure.
 */
#include "PanicReportFiles.h"

#include <QFile>
#include <iterator>

namespace velk::bench {

namespace {

// Stackshot-like filler, as the tail of a real report's body, up to about `size` bytes.
QByteArray processes(QRandomGenerator& random, qint64 size) {
    QByteArray text = "{\n";
    // The check runs before each entry, so the last entry can push the text past `size` by up to
    // one entry.
    for (int pid = 1; text.size() < size; ++pid) {
        if (pid > 1)
            text += ",\n";
        text += "    \"" + QByteArray::number(pid) + "\" : {\"procname\" : \"process" +
                QByteArray::number(pid) + "\", \"threadById\" : {\"" + QByteArray::number(pid * 7) +
                "\" : {\"userFrames\" : [";
        // Each thread gets 24 frames of random values below 2^30, so entries differ in length and
        // content.
        for (int frame = 0; frame < 24; ++frame)
            text +=
                (frame ? "," : "") + QByteArray("[0,") + QByteArray::number(random.bounded(1 << 30)) + "]";
        text += "], \"state\" : [\"TH_WAIT\",\"TH_UNINT\"], \"waitEvent\" : [1,\"" + hexAddress(random) +
                "\"]}}}";
    }
    return text + "\n  }";
}

} // namespace

QByteArray hexAddress(QRandomGenerator& random) {
    // The mask sets the top 23 bits, so every address prints as 16 hex digits starting with fffffe
    // or higher, like a kernel address.
    return "0x" + QByteArray::number(random.generate64() | 0xfffffe0000000000ull, 16);
}

QByteArray panicHeaderLine(int index) {
    // The index varies two timestamp fields and the incident id suffix: index 23 puts 13 and 33 in
    // the timestamp and ends the id in 100000000023, so each index gets a distinct id.
    return R"({"bug_type":"210","timestamp":"2024-05-)" + QByteArray::number(10 + index % 20) + R"( 09:14:)" +
           QByteArray::number(10 + index % 50) +
           R"x(.00 +0000","os_version":"iPhone OS 17.5 (21F90)","roots_installed":0,"incident_id":"B1D4A7E2-3C5F-4E60-9A1B-)x" +
           QByteArray::number(100000000000ll + index) + "\"}\n";
}

QByteArray panicText(QRandomGenerator& random, int index) {
    static const QByteArray signatures[] = {
        "userspace watchdog timeout: no successful checkins from thermalmonitord in 180 seconds\n"
        "Missing sensor(s): mic1 \n",
        "userspace watchdog timeout: no successful checkins from SpringBoard in 180 seconds\n",
        "i2c2::_checkTransferStatus: timed out waiting for device 0x72\n",
        "Kernel data abort. at pc 0xfffffff0282cd0c4, lr 0xfffffff0282cd0b8\n",
        "[kalloc.48]: element modified after free (off:8, val:0xdeadbeef)\n",
        "baseband firmware is not responding after reset\n",
        "btn_rst\n",
        "an unheard-of failure in an unnamed place\n",
    };
    static const char* drivers[] = {"BatteryManager", "Charger",         "TouchController", "GPUFamily",
                                    "I2CController",  "CameraInterface", "AudioCodec",      "NVMeController",
                                    "WLANDriver",     "BasebandControl", "DisplayPipe",     "PMUDriver",
                                    "HapticsSupport", "SensorHub",       "ProximityDriver"};
    // The signature rotates with the index over the eight entries: index 9 takes the second one,
    // and the cpu number is 9 % 6 = 3.
    QByteArray text = "panic(cpu " + QByteArray::number(index % 6) + " caller " + hexAddress(random) +
                      "): " + signatures[index % std::size(signatures)];
    text += "Debugger message: panic\nMemory ID: 0x6\nOS release type: User\nOS version: 21F90\n"
            "Kernel version: Kernel Version 23.5.0: RELEASE_ARM64\n";
    for (int core = 0; core < 6; ++core)
        text +=
            "CORE " + QByteArray::number(core) + " recently retired instr at " + hexAddress(random) + "\n";
    text += "Panicked task " + hexAddress(random) + ": 1878 pages, 227 threads: pid 956: SpringBoard\n";
    text +=
        "Panicked thread: " + hexAddress(random) + ", backtrace: " + hexAddress(random) + ", tid: 51809\n";
    for (int frame = 0; frame < 24; ++frame)
        text += "\t\t  lr: " + hexAddress(random) + "  fp: " + hexAddress(random) + "\n";
    text += "loaded kexts:\n";
    // 150 kext lines cycle through the 15 driver names, each with a distinct number suffix.
    for (int i = 0; i < 150; ++i)
        text += "com.vendor.driver." + QByteArray(drivers[i % std::size(drivers)]) + QByteArray::number(i) +
                "\t" + QByteArray::number(i % 9) + ".0." + QByteArray::number(i % 4) + "\n";
    return text;
}

QByteArray jsonString(const QByteArray& text) {
    QByteArray escaped;
    // An eighth more room covers the usual growth from the escapes below.
    escaped.reserve(text.size() + text.size() / 8);
    // Only quote, backslash, newline and tab are escaped; every other byte is copied as it is.
    for (char c : text) {
        switch (c) {
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += c;
        }
    }
    return '"' + escaped + '"';
}

QByteArray reportFile(QRandomGenerator& random, int index, qint64 size, const QByteArray& textKey,
                      const QByteArray& text) {
    QByteArray file = panicHeaderLine(index);
    file += "{\n  \"product\" : \"iPhone14,2\",\n  \"" + textKey + "\" : " + jsonString(text) + ",\n";
    // The filler's target leaves 4096 bytes spare so that the notes field below can make up the
    // rest exactly.
    file += "  \"processByPid\" : " + processes(random, size - file.size() - 4096) + ",\n";
    // sizeof counts the literal's terminator, so minus one gives the closing field's fixed bytes,
    // and the padding brings the file to exactly `size`; a negative result becomes an empty notes
    // string.
    const qint64 padding = size - file.size() - qint64(sizeof("  \"notes\" : \"\"\n}") - 1);
    file += "  \"notes\" : \"" + QByteArray(std::max<qint64>(0, padding), 'n') + "\"\n}";
    Q_ASSERT(file.size() == size);
    return file;
}

QByteArray smallReportFile(QRandomGenerator& random, int index) {
    // Same layout as reportFile but with no process filler or padding, so the size follows the
    // panic text alone.
    return panicHeaderLine(index) +
           "{\n  \"product\" : \"iPhone14,2\",\n  \"panicString\" : " + jsonString(panicText(random, index)) +
           "\n}";
}

QByteArray craftedReportFile(QRandomGenerator& random, int index) {
    static const QByteArray signatures[] = {
        "i2c2::_checkTransferStatus: timed out waiting for device 0x72\n",
        "baseband firmware is not responding after reset\n",
        "Kernel data abort. at pc 0xfffffff0282cd0c4\n",
        "btn_rst\n",
        "[kalloc.48]: element modified after free (off:8, val:0xdeadbeef)\n",
        "tag check fault at 0xfffffff0\n",
        "kernel stack overflow in thread 0x51809\n",
        "thermal shutdown requested by the monitor\n",
    };
    // The tag joins the index and a random hex number, so daemon and sensor names differ between
    // files.
    const QByteArray tag = QByteArray::number(index) + "x" + QByteArray::number(random.bounded(1 << 20), 16);
    QByteArray text = "panic(cpu 0 caller " + hexAddress(random) + "): crafted\n";
    // 100 watchdog lines, then 10 sensor lines of 10 names (100 sensors), then the 8 signatures
    // below.
    for (int daemon = 0; daemon < 100; ++daemon)
        text += "userspace watchdog timeout: no successful checkins from d" + QByteArray::number(daemon) +
                "." + tag + " in 180 seconds\n";
    for (int line = 0; line < 10; ++line) {
        text += "Missing sensor(s):";
        for (int sensor = 0; sensor < 10; ++sensor)
            text += " s" + QByteArray::number(line * 10 + sensor) + tag;
        text += "\n";
    }
    for (const QByteArray& signature : signatures)
        text += signature;
    // Backtrace lines pad the raw text to at least 45,800 bytes; escaping each tab and newline
    // adds a byte each, and the header and wrapper add more, ending near 46 KB.
    while (text.size() < 46'000 - 200)
        text += "\t\t  lr: " + hexAddress(random) + "  fp: " + hexAddress(random) + "\n";
    return panicHeaderLine(index) +
           "{\n  \"product\" : \"iPhone14,2\",\n  \"panicString\" : " + jsonString(text) + "\n}";
}

QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed open or a short write ends the program, so callers always get the path of a
    // complete file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace velk::bench
