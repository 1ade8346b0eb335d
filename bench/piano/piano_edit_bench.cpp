// Note drags and lyric spreading over large selections, before any painting.
#include <benchmark/benchmark.h>

#include <QGraphicsSceneMouseEvent>

#include "../support/offscreen_bench_main.h"
#include "note_edit_fakes.h"

namespace quorvel::test {
namespace {

// A current 120 bpm 4/4 work with one pattern of `count` quarter notes.
struct Roll {
    explicit Roll(int count) {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        // With count 1000 the last note ends at tick 480000, the pattern at 480480 and the work at
        // 481920, so both outlast the notes.
        work->set_duration(count * 480 + 1920);
        // Google Benchmark may call a benchmark function several times while it settles on an
        // iteration count, so each Roll takes a fresh id.
        static int next_id = 9900;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
        track = std::make_shared<SingTrack>();
        pattern = std::make_shared<SingPattern>(0, count * 480 + 480);
        for (int i = 0; i < count; ++i) {
            auto note = std::make_shared<Note>(i * 480, 480, 60);
            note->set_lyric(QStringLiteral("啦"));
            pattern->AddNote(note);
        }
        track->AddPattern(pattern);
        work->AddTrack(track);
        host = std::make_unique<FakeHost>(track, pattern);
        // Commands announced through the singleton land on this Roll's own stack, which then owns
        // them. Destroying the stack also ends the connection.
        QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand, &stack,
                         &QUndoStack::push);
    }
    std::shared_ptr<Work> work;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
    std::unique_ptr<FakeHost> host;
    QUndoStack stack;
};

void BM_DragToWithTenThousandSelected(benchmark::State& state) {
    Roll roll(10000);
    for (QGraphicsItem* item : roll.host->scene().items()) {
        item->setSelected(true);
    }
    FakeNoteItem* dragged = roll.host->ItemAt(0);
    NoteMoveOp op(roll.host.get());
    const double px = roll.host->x_axis()->UnitPixels();
    const double row = roll.host->y_axis()->UnitPixels();
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    event.setButtonDownScenePos(Qt::LeftButton, QPointF(2, 67.5 * row));
    int step = 0;
    for (auto _ : state) {
        // Targets step from 0 to 1680 ticks right of the press in steps of 240, then start again,
        // so consecutive moves always differ and the drag stays within bounds. The height stays
        // one row above the press.
        event.setScenePos(QPointF(2 + (step++ % 8) * 240 * px, 66.5 * row));
        op.DragTo(&event, dragged);
    }
}
BENCHMARK(BM_DragToWithTenThousandSelected)->Unit(benchmark::kMillisecond);

void BM_ApplyLyricsThousandCharacters(benchmark::State& state) {
    Roll roll(1000);
    LoadPronunciationTables();
    const QString poem = QStringLiteral("床前明月光疑是地上霜举头望明月低头思故乡");
    QString text;
    // The poem has 20 characters, so 50 rounds give exactly 1000, one for each note of the Roll.
    while (text.size() < 1000) {
        text += poem;
    }
    text.truncate(1000);
    QStringList tokens = EditWordManager::SplitLyricText(text);
    QStringList other = tokens;
    // The non-const begin() detaches this copy, so tokens keeps its order. Reversing puts
    // character 19 - i of the poem where character i was, and those two differ for every i.
    std::reverse(other.begin(), other.end());
    bool flip = false;
    for (auto _ : state) {
        // Alternate texts, so every round changes every note.
        EditWordManager::ApplyLyrics(roll.host.get(), 0, flip ? other : tokens);
        flip = !flip;
    }
    // The total on the undo stack after all rounds, not a figure per iteration.
    state.counters["steps"] = roll.stack.count();
}
BENCHMARK(BM_ApplyLyricsThousandCharacters)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::test

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
