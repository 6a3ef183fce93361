// Unpacking update archives whose links lead through the archive's other links: the work stays in
// proportion to the archive however deep the links lie and however long their targets are.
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

QByteArray octalField(qint64 v, int width) {
    return QByteArray::number(v, 8).rightJustified(width - 1, '0') + '\0';
}

// One ustar header and its data, padded to whole blocks.
QByteArray entry(const QByteArray& name, char type, const QByteArray& data = {}, int mode = 0755) {
    QByteArray h(512, '\0');
    h.replace(0, name.size(), name);
    h.replace(100, 8, octalField(mode, 8));
    h.replace(108, 8, octalField(0, 8));
    h.replace(116, 8, octalField(0, 8));
    h.replace(124, 12, octalField(data.size(), 12));
    h.replace(136, 12, octalField(0, 12));
    h[156] = type;
    h.replace(257, 6, QByteArray("ustar\0", 6));
    h.replace(263, 2, "00");
    h.replace(148, 8, QByteArray(8, ' '));
    unsigned sum = 0;
    for (char c : h)
        sum += static_cast<unsigned char>(c);
    h.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return h + data + QByteArray((512 - data.size() % 512) % 512, '\0');
}

// A pax header giving the next entry's path and link target.
QByteArray pax(const std::vector<std::pair<QByteArray, QByteArray>>& records) {
    QByteArray data;
    for (const auto& [key, value] : records) {
        const QByteArray body = " " + key + "=" + value + "\n";
        qsizetype length = body.size() + 1;
        while (QByteArray::number(length).size() + body.size() != length)
            ++length;
        data += QByteArray::number(length) + body;
    }
    return entry("PaxHeader", 'x', data);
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
