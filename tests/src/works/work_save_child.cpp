// Saves one large work to the path given as its argument, again and again through
// the work centre, each version marked "v<n>", until it is killed. Prints
// "saving <n>" before and "saved <n> <ms>" after each save.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

#include "models/works/user_work_center.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace {

// The work holds four tracks with one pattern each, every pattern with three filled curves and 200
// notes, so that a save has plenty to write. The track number t shifts the curve values, so the
// tracks differ.
std::shared_ptr<quorvel::Work> LargeWork() {
    auto work = std::make_shared<quorvel::Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    work->AddTone(0, QStringLiteral("-"));
    constexpr int kLength = 100000;
    work->set_duration(kLength);
    for (int t = 0; t < 4; ++t) {
        auto track = std::make_shared<quorvel::SingTrack>(QStringLiteral("#336699"), QStringLiteral("singer"));
        auto pattern = std::make_shared<quorvel::SingPattern>(0, kLength);
        for (int curve = 0; curve < 3; ++curve) {
            QList<float>& values = *pattern->GetCurve(curve);
            for (int i = 0; i < values.size(); ++i) {
                // Curve 0 runs from 40.0 to 59.9, the others from 0 to 0.99. With t = 1 and i =
                // 30, curve 0 gets 211 % 200 = 11, so 41.1.
                values[i] = curve == 0 ? 40.0f + static_cast<float>((i * 7 + t) % 200) * 0.1f
                                       : static_cast<float>((i + t) % 100) * 0.01f;
            }
        }
        // The last note starts at 199 * 480 = 95520 and 240 more is 95760, still inside kLength.
        for (int n = 0; n < 200; ++n) {
            pattern->AddNote(std::make_shared<quorvel::Note>(n * 480, 240, 60 + n % 12));
        }
        track->AddPattern(pattern);
        work->AddTrack(track);
    }
    return work;
}

}  // namespace

// Exits with 2 when no path is given and 1 when a save fails; otherwise the loop has no end.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    quorvel::UserWorkCenter center;
    const std::shared_ptr<quorvel::Work> work = LargeWork();
    work->set_project_file_path(path);
    center.SetCurrentWork(1, work);

    for (int version = 1;; ++version) {
        // Without this the marks would pile up, and the first one would no longer name the version
        // being saved.
        work->ClearMarks();
        work->AddMark(0, QStringLiteral("v%1").arg(version));
        std::printf("saving %d\n", version);
        // A piped stdout is buffered, so without the flush the reader would learn of this save too
        // late.
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        bool ok = false;
        // With loop as the context object, both connections end with this iteration, so no later
        // signal reaches its dead locals.
        QObject::connect(&center, &quorvel::UserWorkCenter::SnSaveWork2FileSuccessByWorkCenter, &loop,
                         [&] { ok = true; loop.quit(); });
        QObject::connect(&center, &quorvel::UserWorkCenter::SnSaveWork2FileFailByWorkCenter, &loop,
                         [&] { loop.quit(); });
        center.SaveWork2File(1, path, false);
        loop.exec();
        if (!ok) {
            return 1;
        }
        std::printf("saved %d %lld\n", version, static_cast<long long>(timer.elapsed()));
        std::fflush(stdout);
    }
}
