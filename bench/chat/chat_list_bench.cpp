// One more bubble in a chat panel that already shows 500: the bubble built, its
// row added and scrolled to, and the panel painted. Target: under 16 ms. And a
// reply of 7 MB arriving: the GUI thread held from the reply signal until the
// panel is painted with it. Target: the window answers within 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include "../support/offscreen_bench_main.h"
#include "models/network/chat_info.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "ui_chat_widget.h"
#include "view/chat/chat_widget.h"

namespace quorvel::bench {
namespace {

std::shared_ptr<ChatInfo> Message(int n) {
    auto info = std::make_shared<ChatInfo>();
    // The user's own lines: the panel keeps no map entry for them, so the row
    // taken out after each round leaves nothing behind.
    info->isSelf = true;
    info->message = QStringLiteral("第 %1 句：今天写一段副歌，旋律从 C 大调开始。\n然后转到 A 小调。").arg(n);
    return info;
}

// `paint`: the panel painted after the add (the target's case), or the add alone.
void AddOneBubbleTo500(benchmark::State& state, bool paint) {
    ChatWidget panel;
    panel.InitView();
    panel.resize(400, 900);
    panel.show();
    for (int n = 0; n < 500; ++n) {
        panel.AddChatInfo(Message(n));
    }
    QApplication::processEvents();
    QListWidget* list = panel.form()->list_widget_;
    int n = 500;
    for (auto _ : state) {
        panel.AddChatInfo(Message(n++));
        if (paint) {
            panel.repaint();
            QApplication::processEvents();
        }
        state.PauseTiming();
        QListWidgetItem* last = list->item(list->count() - 1);
        delete list->itemWidget(last);
        delete last;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = list->count() + 1;
}
void BM_AddOneBubbleTo500(benchmark::State& state) { AddOneBubbleTo500(state, true); }
void BM_AddOneBubbleTo500Unpainted(benchmark::State& state) { AddOneBubbleTo500(state, false); }
BENCHMARK(BM_AddOneBubbleTo500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddOneBubbleTo500Unpainted)->Unit(benchmark::kMillisecond);

QString SevenMegabytes() {
    QString text;
    while (text.size() < 7 * 1024 * 1024 / 2) {
        text += QStringLiteral("这是一段很长很长的回复，第%1句。\n").arg(text.size());
    }
    return text;
}

void BM_SevenMegabyteReply(benchmark::State& state) {
    const QString text = SevenMegabytes();
    ChatWidget panel;
    panel.InitView();
    panel.resize(400, 900);
    panel.show();
    QApplication::processEvents();
    QListWidget* list = panel.form()->list_widget_;
    for (auto _ : state) {
        auto reply = std::make_shared<ChatInfo>();
        reply->message = text;
        emit Singleton<ModelProvider>::Instance()->SnRepChatGetReplySuccessByNet(reply);
        panel.repaint();
        QApplication::processEvents();
        state.PauseTiming();
        list->clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["utf16_units"] = text.size();
}
BENCHMARK(BM_SevenMegabyteReply)->Unit(benchmark::kMillisecond);

// The panel painted again (a scroll step) while that reply's bubble fills it.
void BM_RepaintOverASevenMegabyteReply(benchmark::State& state) {
    ChatWidget panel;
    panel.InitView();
    panel.resize(400, 900);
    panel.show();
    auto reply = std::make_shared<ChatInfo>();
    reply->message = SevenMegabytes();
    emit Singleton<ModelProvider>::Instance()->SnRepChatGetReplySuccessByNet(reply);
    QApplication::processEvents();
    for (auto _ : state) {
        panel.repaint();
    }
}
BENCHMARK(BM_RepaintOverASevenMegabyteReply)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
