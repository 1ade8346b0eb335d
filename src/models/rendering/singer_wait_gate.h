#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QVariantMap>

namespace quorvel {

class Work;

// Holds the singing and parameter requests of a work whose singers are not
// known yet: until the account's singer list has arrived, such a request could
// only answer that the singer does not exist. The held requests (the latest of
// each type) go out once the list arrives; after that every request passes, and
// a singer still unknown is then truly missing. GUI thread only
// (Singleton<SingerWaitGate>).
class SingerWaitGate : public QObject {
    Q_OBJECT
public:
    SingerWaitGate();

    // True when the request was held instead of sent.
    bool Hold(int type, const QVariantMap& params);

private:
    static bool HasUnknownSinger(const Work& work);
    void ReleaseHeld();

    QList<QPair<int, QVariantMap>> held_;
};

}  // namespace quorvel
