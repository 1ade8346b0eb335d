/*
 * Fills a menu with track-creating actions, connected in the context of the track state so that a
 * menu outliving it calls nothing.
 */
#include "view/track/new_track_menu.h"

#include <QAction>
#include <QMenu>

#include "util/singleton.h"
#include "view/track/track_state.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

void AddNewTrackActions(QMenu* menu, TrackState* state) {
    QObject::connect(menu->addAction(QStringLiteral("新建演唱轨")), &QAction::triggered, state,
                     [state] { state->AddNewSingTrack(false, QString()); });
    QObject::connect(menu->addAction(QStringLiteral("新建音频轨")), &QAction::triggered, state,
                     [state] { state->AddNewAudioTrack(); });
    // Asked while the menu is being filled: a rap singer that arrives later shows up in the next
    // menu.
    if (Singleton<SingerRegistry>::Instance()->HasRapSinger()) {
        QObject::connect(menu->addAction(QStringLiteral("新建说唱轨")), &QAction::triggered, state,
                         [state] { state->AddNewSingTrack(true, QString()); });
    }
}

}  // namespace quorvel
