// Conversions racing the start-up load: every conversion, even one that comes
// before the start-up task has run, must see the complete tables. Runs under
// ThreadSanitizer too.

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../files/file_size_limit.h"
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

// The temporary folder as a person's machine may have it.
class TemporaryFolderScope {
public:
    explicit TemporaryFolderScope(const QByteArray& folder, bool full)
        : old_(qgetenv("TMPDIR")), had_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", folder);
        if (full) {
            full_disk_.emplace(0);  // no file may grow: every write fails as on a full disk
        }
    }
    ~TemporaryFolderScope() {
        full_disk_.reset();
        if (had_) {
            qputenv("TMPDIR", old_);
        } else {
            qunsetenv("TMPDIR");
        }
    }

private:
    QByteArray old_;
    bool had_;
    std::optional<test::FileSizeLimit> full_disk_;
};

TEST(PinyinStartup, TheDictionaryLoadsWhateverTheTemporaryFolderIs) {
    ASSERT_TRUE(LoadPinyinDictionary());
    const std::string reading = HanziToPinyin(QStringLiteral("一个"));
    ASSERT_EQ(reading, "yi");
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const struct {
        const char* name;
        QByteArray folder;
        bool full;
    } cases[] = {
        {"missing", scratch.filePath("gone").toLocal8Bit(), false},
        // Read-only for every user, root included.
        {"read-only", "/proc", false},
        {"full", scratch.path().toLocal8Bit(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        {
            TemporaryFolderScope folder(c.folder, c.full);
            loaded = LoadPinyinDictionary();
        }
        EXPECT_TRUE(loaded);
        EXPECT_EQ(HanziToPinyin(QStringLiteral("一个")), reading);
    }
}

}  // namespace
}  // namespace quorvel
