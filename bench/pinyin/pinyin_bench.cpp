// Lyric conversion speed and dictionary load time with the built-in data.
//   build/bench/pinyin/pinyin_bench

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "util/pinyin/pdy_ch_dictionary.h"
#include "util/pinyin/pinyin.h"
#include "util/pinyin/pinyin_resources.h"

namespace {

// An ordinary lyric, repeated to 10,000 characters.
QString TenThousandCharacterLyric() {
    const QString verse = QStringLiteral(
        "我们一起走过的日子像风一样轻轻吹过心里的花开了又落下一个人在夜里唱着那首歌"
        "天空的星星一闪一闪亮晶晶好像你的眼睛看着我不要哭泣明天还会有太阳升起");
    QString lyric;
    while (lyric.size() < 10000) {
        lyric += verse;
    }
    return lyric.left(10000);
}

void BM_TextToPinyinList(benchmark::State& state) {
    quorvel::LoadPronunciationTables();
    const QString lyric = TenThousandCharacterLyric();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorvel::TextToPinyinList(lyric));
    }
    state.SetItemsProcessed(state.iterations() * lyric.size());
}
BENCHMARK(BM_TextToPinyinList)->Unit(benchmark::kMicrosecond);

// What start-up pays: temporary copy of the resource and the read.
void BM_LoadPinyinDictionary(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorvel::LoadPinyinDictionary());
    }
}
BENCHMARK(BM_LoadPinyinDictionary)->Unit(benchmark::kMillisecond);

// The read alone, from a file on disk.
void BM_PdyChDictionaryLoad(benchmark::State& state) {
    quorvel::EnsurePinyinResources();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dict_file"));
    QFile::copy(QStringLiteral(":/dict/ZhCNDictFile"), path);
    quorvel::Pdy::PdyChDictionary dictionary;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dictionary.Load(path.toStdString()));
    }
}
BENCHMARK(BM_PdyChDictionaryLoad)->Unit(benchmark::kMillisecond);

}  // namespace
