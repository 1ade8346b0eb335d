#include "view/common/app_exit_release.h"

#include <QCoreApplication>
#include <QList>

#include <utility>

namespace quorvel {

namespace {

// At namespace scope, so it is made before the first member and outlives the
// last one, even those inside the shared widgets, statics themselves.
QList<AppExitRelease*> live_releases;

}  // namespace

AppExitRelease::AppExitRelease(std::function<void()> release) : release_(std::move(release)) {
    live_releases.append(this);
    static const bool registered = (qAddPostRoutine(&AppExitRelease::ReleaseAll), true);
    Q_UNUSED(registered);
}

AppExitRelease::~AppExitRelease() { live_releases.removeOne(this); }

void AppExitRelease::ReleaseAll() {
    // A copy: a release step may end another member's widget.
    const QList<AppExitRelease*> releasing = live_releases;
    for (AppExitRelease* member : releasing) {
        if (live_releases.contains(member) && member->release_) {
            member->release_();
        }
    }
}

}  // namespace quorvel
