// Feeds random bytes to the console document reader and the saved hidden-frames reader. A document
// the reader accepts must write back and read again to the same document, and its text goes
// through the plot-link finder. Any crash, sanitizer report, hang or runaway allocation is a finding.
#include "calculator/console/ConsoleDocument.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tovrika;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto doc = consoledoc::decode(bytes)) {
        const auto again = consoledoc::decode(consoledoc::encode(*doc));
        if (!again.ok() || !(*again == *doc)) std::abort();
        ScriptEvaluator ev;
        ev.restoreFuncs(doc->funcs);
        ConsoleText text = doc->log;
        consoledoc::reattachPlotLinks(text, ev);
        if (!consoledoc::decode(consoledoc::encode(ConsoleDocument{text, {}, {}, {}})).ok()) std::abort();
    }
    if (auto frames = consoledoc::decodeFrames(bytes)) {
        const auto again = consoledoc::decodeFrames(consoledoc::encodeFrames(*frames));
        if (!again.ok() || !(*again == *frames)) std::abort();
    }
    return 0;
}
