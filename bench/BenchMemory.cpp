// The memory pattern test against allocating the same 256 MiB block and touching all of it with
// memset, the two taking turns. Target: the pattern test takes at most 1.5 times as long.
//
//   bench_memory [ROUNDS]    (default 9 rounds)

#include "BenchStats.h"
#include "auto/StorageChecks.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QTextStream out(stdout);

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double timePattern() {
    const auto start = Clock::now();
    const velk::RamPatternOutcome outcome = velk::ramPatternTest();
    const double elapsed = millisecondsSince(start);
    if (outcome != velk::RamPatternOutcome::verified) {
        out << "pattern test did not verify\n";
        std::exit(1);
    }
    return elapsed;
}

double timeMemset() {
    const auto start = Clock::now();
    void* block = std::malloc(velk::ramBlockBytes);
    if (!block) {
        out << "cannot allocate the block\n";
        std::exit(1);
    }
    std::memset(block, 0x5a, velk::ramBlockBytes);
    // Keeps the compiler from dropping the memset of a block that is freed unread.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
    return millisecondsSince(start);
}

} // namespace

using velk::bench::median;
using velk::bench::number;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rounds = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 9;

    std::vector<double> pattern;
    std::vector<double> memset;
    for (int round = 0; round <= rounds; ++round) {
        const double ours = timePattern();
        const double reference = timeMemset();
        // Round 0 warms both up and is not counted.
        out << "round " << round << (round == 0 ? " (warm-up)" : "") << ": pattern " << number(ours)
            << " ms, malloc+memset " << number(reference) << " ms\n";
        if (round > 0) {
            pattern.push_back(ours);
            memset.push_back(reference);
        }
        out.flush();
    }
    const double ratio = median(pattern) / median(memset);
    out << "median: pattern " << number(median(pattern)) << " ms, malloc+memset " << number(median(memset))
        << " ms\n";
    out << "ratio pattern/memset: " << number(ratio, 3) << " (target at most 1.5)\n";
    return 0;
}
