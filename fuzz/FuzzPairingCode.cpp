// The pairing code taken from a scanned QR text: when there is one, it is 4 to 10 upper-case ASCII
// letters and digits, and it is the same whether it came from the text or from itself.
#include "FuzzCheck.h"
#include "report/PairingCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> code = velk::pairingCode(text);
    if (!code)
        return 0;
    FUZZ_CHECK(code->size() >= 4 && code->size() <= 10);
    FUZZ_CHECK(std::all_of(code->cbegin(), code->cend(),
                           [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }));
    FUZZ_CHECK(velk::isPlausibleCode(*code));
    FUZZ_CHECK(velk::pairingCode(*code) == code);
    return 0;
}
