// Unpacking update archives whose links lead through the archive's other links: the work stays in
// proportion to the archive however deep the links lie and however long their targets are.
#include "support/TarEntries.h"
#include "updates/BundleInstaller.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <utility>
#include <vector>
#include <zlib.h>

using namespace tovrika;

namespace {

// One ustar header and its data, padded to whole blocks.
QByteArray entry(const QByteArray& name, char type, const QByteArray& data = {}, int mode = 0755) {
    return tovrika::test::tarEntry({name, type, data, {}, mode});
}

// A pax header giving the next entry's path and link target.
QByteArray pax(const QList<std::pair<QByteArray, QByteArray>>& records) {
    return tovrika::test::tarEntry(tovrika::test::paxEntry(records));
}

// A folder unpacked into, removed without following its links.
struct Target {
    QTemporaryDir dir;
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    Target() { QDir(dir.path()).mkdir(QStringLiteral("out")); }
    ~Target() {
        nftw(
            QFile::encodeName(out()).constData(),
            [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 64, FTW_DEPTH | FTW_PHYS);
    }
};

// `links` links 31 folders deep (3,600-byte paths), each into a folder and back 790 times to a file.
QString deepLinks(const QTemporaryDir& dir, int links) {
    const QString path = dir.filePath(QStringLiteral("deep.tar.gz"));
    gzFile gz = gzopen(QFile::encodeName(path).constData(), "wb1");
    const auto write = [&](const QByteArray& bytes) {
        gzwrite(gz, bytes.constData(), unsigned(bytes.size()));
    };
    QByteArray folder = "Tovrika.app";
    write(entry("Tovrika.app/", '5'));
    for (int k = 0; k < 30; ++k) {
        folder += '/' + QByteArray::number(k + 10).repeated(60);
        write(pax({{"path", folder + '/'}}) + entry("placeholder", '5'));
    }
    write(pax({{"path", folder + "/x/"}}) + entry("placeholder", '5'));
    write(pax({{"path", folder + "/file"}}) + entry("placeholder", '0', "linked", 0644));
    const QByteArray way = QByteArray("x/../").repeated(790) + "file";
    for (int i = 0; i < links; ++i)
        write(pax({{"path", folder + "/l" + QByteArray::number(i)}, {"linkpath", way}}) +
              entry("placeholder", '2', {}, 0777));
    write(QByteArray(1024, '\0'));
    gzclose(gz);
    return path;
}

// `links` links in chains of 40, each with a 4,000-byte target ("./" pieces and the next link).
QString linkChains(const QTemporaryDir& dir, int links) {
    const QString path = dir.filePath(QStringLiteral("chains.tar.gz"));
    gzFile gz = gzopen(QFile::encodeName(path).constData(), "wb1");
    const auto write = [&](const QByteArray& bytes) {
        gzwrite(gz, bytes.constData(), unsigned(bytes.size()));
    };
    write(entry("Tovrika.app/", '5') + entry("Tovrika.app/d/", '5') +
          entry("Tovrika.app/d/file", '0', "x", 0644));
    for (int i = 0; i < links; ++i) {
        const QByteArray next = i % 40 == 39 ? QByteArray("file") : "c" + QByteArray::number(i + 1);
        const QByteArray target = QByteArray("./").repeated((4000 - next.size()) / 2) + next;
        write(pax({{"linkpath", target}}) + entry("Tovrika.app/d/c" + QByteArray::number(i), '2', {}, 0777));
    }
    write(QByteArray(1024, '\0'));
    gzclose(gz);
    return path;
}

void unpackEach(benchmark::State& state, const QString& archive) {
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<Target>();
        state.ResumeTiming();
        QString why;
        if (!BundleInstaller::unpack(archive, target->out(), QStringLiteral("Tovrika.app"), &why))
            state.SkipWithError(qPrintable(why));
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnpackLinksDeepInTheTree(benchmark::State& state) {
    QTemporaryDir dir;
    unpackEach(state, deepLinks(dir, int(state.range(0))));
}
BENCHMARK(BM_UnpackLinksDeepInTheTree)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_UnpackLinkChains(benchmark::State& state) {
    QTemporaryDir dir;
    unpackEach(state, linkChains(dir, int(state.range(0))));
}
BENCHMARK(BM_UnpackLinkChains)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
