#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

namespace velk {

struct RunContext;

// ---- Storage write and read-back (test 77) ----

inline constexpr qsizetype storageChunkBytes = 1 << 20;
inline constexpr int storageChunkCount = 64;
inline constexpr double storageMinimumMBps = 15.0;
inline const QString storageTestFileName = QStringLiteral("velk-rw.bin");

// The storage test's verdict: whether it passed, and its value text.
struct StorageSpeedResult {
    bool ok = false;
    QString text;

    friend bool operator==(const StorageSpeedResult&, const StorageSpeedResult&) = default;
};

// A steady clock in seconds. Only differences of its readings count.
using SecondsClock = std::function<double()>;

// The 1 MiB pattern written and compared: byte i is (31 i + 7) mod 256.
QByteArray storagePatternChunk();

// The verdict for a write of the 64 chunks that took `writeSeconds` (counted as at least 0.001 s)
// and a read-back that was, or was not, identical.
StorageSpeedResult evaluateStorageSpeed(double writeSeconds, bool identical);

// Writes the chunk 64 times to "velk-rw.bin" in `directory`, timing the creation, the writes, the
// flush to storage and the close; then reads the file back from storage (not from the cache)
// through the open file that was written, never by name, and compares it. The file is created
// exclusively: a link, or a file this test did not leave behind, at that name is left alone and
// the test "cannot write". A file it left behind earlier (a regular file of this user holding the
// start of the pattern) is replaced. The file is removed in every outcome, but only while the name
// still holds it. Blocking: run it off the main thread. `now` defaults to the steady clock.
StorageSpeedResult storageSpeedTest(const QString& directory, const SecondsClock& now = {});

// ---- Memory pattern (test 78) ----

inline constexpr std::size_t ramPageBytes = 4096;
inline constexpr std::size_t ramPageCount = 65'536;
inline constexpr std::size_t ramBlockBytes = ramPageBytes * ramPageCount; // 256 MiB
// What must stay free beside the block for the rest of the app and the system.
inline constexpr quint64 ramReserveBytes = quint64(64) << 20;

enum class RamPatternOutcome { verified, mismatch, notAvailable };

// Compares the byte read back from the first byte of `page` with the one written there.
using PatternCheck = std::function<bool(std::size_t page, unsigned char readBack, unsigned char expected)>;

// Takes a fresh 256 MiB block, writes k mod 256 to the first byte of each page k, reads the bytes
// back in the same order (stopping at the first difference) and frees the block. The accesses
// really reach memory. When `availableBytes` leaves no room for the block and the reserve, or the
// block cannot be had, the block is not touched and the outcome is `notAvailable`. `check`
// defaults to equality. Blocking: run it off the main thread.
RamPatternOutcome ramPatternTest(std::optional<quint64> availableBytes = std::nullopt,
                                 const PatternCheck& check = {});

// ---- Steps of the automatic run ----
// Two coroutines, so the run can announce the memory test between them.

// Step 11: the storage test on a worker thread, in the app's temporary directory; records 77.
QCoro::Task<> runStorageSpeedCheck(const RunContext& context);
// Step 12: the memory pattern on a worker thread, after a look at the free memory; records 78.
QCoro::Task<> runMemoryCheck(const RunContext& context);

} // namespace velk
