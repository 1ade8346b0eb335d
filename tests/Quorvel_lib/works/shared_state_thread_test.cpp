/*
 * Runs state shared between objects from several threads at once: the palette's counters, the
 * identity source, the singer registry and the block behind unwritten curves. A helper starts the
 * same function on each thread with its index and joins them all, so results are compared only
 * after the threads have ended. Where order between threads is open, the tests check totals,
 * uniqueness or a small set of allowed answers.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <atomic>
#include <thread>
#include <vector>

#include "util/color_palette.h"
#include "util/object_identity.h"
#include "util/singleton.h"
#include "works/bean/sing_pattern.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

constexpr int kThreads = 4;

// Each thread gets its own copy of the callable, but lambdas that capture by reference still share
// the caller's locals. Joining before the return keeps those locals alive long enough.
template <typename Work>
void RunOnThreads(Work work) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(work, t);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

TEST(SharedStateThreadTest, PaletteHandsOutEveryColourOfTheCycle) {
    ColorPalette palette;
    constexpr int kCalls = 250;
    // Sized before the threads start, so each one appends to its own list without a lock and the
    // outer vector never moves.
    std::vector<QStringList> answers(kThreads);
    RunOnThreads([&](int t) {
        for (int i = 0; i < kCalls; ++i) {
            answers[t].append(palette.NextColor(-1));
        }
    });
    QMap<QString, int> counts;
    for (const QStringList& list : answers) {
        for (const QString& colour : list) {
            ++counts[colour];
        }
    }
    ASSERT_EQ(counts.size(), 10);
    for (int count : counts) {
        // 4 * 250 calls over 10 colours make 100 each. The total has to stay a multiple of 10 for
        // this to hold.
        EXPECT_EQ(count, kThreads * kCalls / 10);
    }
}

TEST(SharedStateThreadTest, IdentitiesStayUniqueAcrossThreads) {
    constexpr int kPerThread = 2000;
    std::vector<std::vector<std::int64_t>> ids(kThreads);
    RunOnThreads([&](int t) {
        for (int i = 0; i < kPerThread; ++i) {
            ids[t].push_back(NextObjectIdentity());
        }
    });
    QSet<std::int64_t> all;
    for (const auto& list : ids) {
        for (std::int64_t id : list) {
            all.insert(id);
        }
    }
    // The set merges duplicates, so one repeated identity makes it smaller than 8000.
    EXPECT_EQ(all.size(), kThreads * kPerThread);
}

// Rendering workers ask for fonts while the account reply appends singers.
TEST(SharedStateThreadTest, RegistryLookupsRunBesideAppends) {
    SingerRegistry registry;
    std::atomic<bool> appending{true};
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            auto singer = std::make_shared<AISinger>();
            singer->set_id(QString::number(i));
            singer->set_font(QStringLiteral("font%1").arg(i));
            registry.AppendSingerIfNew(singer);
        }
        // Ends the readers' loops; without it the joins below would wait forever.
        appending = false;
    });
    RunOnThreads([&](int) {
        while (appending) {
            const QString font = registry.MethodFont(QStringLiteral("5"), QString());
            // Until singer 5 is appended the lookup falls back to the id itself, afterwards it
            // gives the font, so both answers are right.
            EXPECT_TRUE(font == "5" || font == "font5");
            registry.HasRapSinger();
        }
    });
    writer.join();
    EXPECT_EQ(registry.Singers().size(), 300);
}

TEST(SharedStateThreadTest, PatternFontsUseTheProcessRegistry) {
    auto singer = std::make_shared<AISinger>();
    singer->set_id(QStringLiteral("thread-singer"));
    singer->set_font(QStringLiteral("main"));
    singer->set_alt_font_2(QStringLiteral("second"));
    // This registry outlives the test, so the id has to be one that no other test in the process
    // uses.
    Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(singer);
    SingPattern pattern(0, 10);
    pattern.set_singer_id(QStringLiteral("thread-singer"));
    RunOnThreads([&](int) {
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(pattern.SingerAltFont2(), "second");
            // No first alternative font was set, so the main font is returned. For an unknown
            // singer the method font below falls back to the id.
            EXPECT_EQ(pattern.SingerAltFont1(), "main");
        }
    });
    pattern.set_singer_id(QStringLiteral("unknown"));
    EXPECT_EQ(pattern.SingerMethodFont(), "unknown");
    EXPECT_EQ(pattern.EmptyFontId(), "");
}

// Unwritten curves of every thread view one shared block, which longer curves
// replace while other threads read and copy theirs.
TEST(SharedStateThreadTest, UnwrittenCurvesGrowAndDetachOnAnyThread) {
    const SingPattern shared(0, 1000);
    RunOnThreads([&](int t) {
        for (int i = 1; i <= 40; ++i) {
            // The lengths differ for each thread and round and grow from 20000 to 815000 ticks, so
            // the shared block keeps being outgrown while others read it.
            SingPattern own(0, (i * kThreads + t) * 5000);
            const std::shared_ptr<SingPattern> copy = std::static_pointer_cast<SingPattern>(own.Clone());
            (*copy->GetCurve(2))[i] = 1.5f;
            EXPECT_EQ(own.GetCurve(2)->at(i), -1.0f);
            // A pattern of 1000 ticks has 1001 curve values, the end tick included.
            EXPECT_EQ(shared.GetCurve(0)->count(-1.0f), 1001);
            EXPECT_EQ(copy->CurveSlice(i, 2)->GetCurve(2)->first(), 1.5f);
        }
    });
}

}  // namespace
}  // namespace quorvel
