// Conversions racing the start-up load: every conversion, even one that comes
// before the start-up task has run, must see the complete tables. Runs under
// ThreadSanitizer too.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "util/pinyin/pinyin.h"

namespace quorvel {
namespace {

TEST(PinyinStartup, ConversionsWaitForTheStartupLoad) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 50;
    const QString lyric = QStringLiteral("一个啦");
    QFuture<void> load = StartLoadingPronunciationTables();

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                if ((t + round) % 2 == 0) {
                    if (TextToPinyinList(lyric) != std::vector<std::string>{"yi", "ge", "la"}) ++wrong;
                } else if (PinyinToPhoneIds(QStringLiteral("la")) != PhoneIds{73, 17, 17} ||
                           HanziToPhoneIds(QStringLiteral("啦")) != PhoneIds{73, 17, 17}) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    load.waitForFinished();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(PinyinStartup, ReloadingPublishesWholeDictionaries) {
    // Conversions during a reload see the old or the new dictionary, both complete.
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done.load()) {
            if (HanziToPinyin(QStringLiteral("一个")) != "yi") ++wrong;
        }
    });
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(LoadPinyinDictionary());
    }
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace quorvel
