// The music library's folder scan over 10,000 small files in nested folders (names only: nothing is
// decoded) and one word search over the songs found.
#include "browser/music_scan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 10000;
const char* const kExtensions[] = {"mp3", "wav", "m4a", "flac", "qvr", "txt"};

// 100 artist folders of 100 files; one file in six is not audio.
const QString& library()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 0; i < kFiles; ++i) {
            const QString folder
                = dir.path() + QStringLiteral("/Artist %1/Album %2").arg(i / 100).arg(i / 20 % 5);
            if (i % 20 == 0)
                QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/Track %1 blue night.").arg(i)
                + QString::fromLatin1(kExtensions[i % 6]));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
    }
    static const QString path = dir.path();
    return path;
}

void BM_Scan10000(benchmark::State& state)
{
    const QString root = library();
    for (auto _ : state) {
        const auto result = tx::MusicScan::scan({root});
        benchmark::DoNotOptimize(result.songs.size());
    }
}
BENCHMARK(BM_Scan10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchOverScan(benchmark::State& state)
{
    const auto songs = tx::MusicScan::scan({library()}).songs;
    for (auto _ : state) {
        // Two words, matched late in the list, so most of it is walked.
        const auto found = tx::MusicScan::search(songs, QStringLiteral("  night Track 99"));
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_SearchOverScan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
