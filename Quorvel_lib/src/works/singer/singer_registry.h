#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <shared_mutex>

#include "works/singer/ai_singer.h"

namespace quorvel {

// The one list of known singers, reached through Singleton<SingerRegistry>. The
// network thread appends while the GUI thread and rendering workers look up, so a
// reader-writer lock guards the list; lookups hand out shared pointers that stay
// valid after the lock is released. Entries are never removed.
//
// Font lookups answer the given singer id itself for a singer the registry does
// not know: the synthesis service then takes that id as the font.
class SingerRegistry {
public:
    void AppendSinger(const std::shared_ptr<AISinger>& singer);
    // Appends unless a singer with the same id is listed; true when appended.
    bool AppendSingerIfNew(const std::shared_ptr<AISinger>& singer);
    std::shared_ptr<AISinger> FindSinger(const QString& id) const;
    bool Contains(const QString& id) const;
    bool HasRapSinger() const;
    // A snapshot of the list, in order of arrival.
    QList<std::shared_ptr<AISinger>> Singers() const;

    // The alternative font when it is not empty, else the main font.
    QString AltFont1(const QString& singer_id) const;
    QString AltFont2(const QString& singer_id) const;
    QString AltFont4(const QString& singer_id) const;
    // Alternative font 3, else the matching (or first) singing method, else the
    // main font.
    QString MethodFont(const QString& singer_id, const QString& sing_method_id) const;

    // The local head image of a known singer, else the built-in default picture.
    QString AvatarPath(const QString& singer_id) const;
    // The local track background of a known singer, else "".
    QString BackgroundImagePath(const QString& singer_id) const;

private:
    std::shared_ptr<AISinger> FindLocked(const QString& id) const;
    QString AltFontOr(const QString& singer_id, const QString& (AISinger::*alt_font)() const) const;

    mutable std::shared_mutex mutex_;
    QList<std::shared_ptr<AISinger>> singers_;
};

}  // namespace quorvel
