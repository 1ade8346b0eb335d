/*
 * Keeps the shared list of singers and answers font and image questions by singer id. Appending
 * takes the lock exclusively; reading takes it shared. The font and path lookups go through
 * FindSinger, which releases the lock before they read the singer, so the lock covers the list and
 * not the singers' own fields.
 */
#include "works/singer/singer_registry.h"

#include <algorithm>
#include <mutex>

namespace quorvel {

void SingerRegistry::AppendSinger(const std::shared_ptr<AISinger>& singer) {
    // A null entry must not get in: FindLocked and HasRapSinger dereference each entry without a
    // test.
    if (singer == nullptr) {
        return;
    }
    std::unique_lock<std::shared_mutex> lock(mutex_);
    singers_.append(singer);
}

bool SingerRegistry::AppendSingerIfNew(const std::shared_ptr<AISinger>& singer) {
    if (singer == nullptr) {
        return false;
    }
    std::unique_lock<std::shared_mutex> lock(mutex_);
    // Search and append happen under one exclusive lock; with a lock for each, two threads could
    // both miss the id and both append it.
    if (FindLocked(singer->id()) != nullptr) {
        return false;
    }
    singers_.append(singer);
    return true;
}

// The caller must hold mutex_, shared or exclusive; locking here again would be undefined, as
// std::shared_mutex is not recursive. AppendSinger allows duplicate ids, and the earliest entry
// wins.
std::shared_ptr<AISinger> SingerRegistry::FindLocked(const QString& id) const {
    for (const std::shared_ptr<AISinger>& singer : singers_) {
        if (singer->id() == id) {
            return singer;
        }
    }
    return nullptr;
}

std::shared_ptr<AISinger> SingerRegistry::FindSinger(const QString& id) const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return FindLocked(id);
}

bool SingerRegistry::Contains(const QString& id) const {
    return FindSinger(id) != nullptr;
}

bool SingerRegistry::HasRapSinger() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return std::any_of(singers_.cbegin(), singers_.cend(),
                       [](const std::shared_ptr<AISinger>& singer) { return singer->is_rap(); });
}

QList<std::shared_ptr<AISinger>> SingerRegistry::Singers() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    // Copies the list while the lock is held; the singers themselves are shared, not cloned.
    return singers_;
}

QString SingerRegistry::AltFontOr(const QString& singer_id, const QString& (AISinger::*alt_font)() const) const {
    const std::shared_ptr<AISinger> singer = FindSinger(singer_id);
    if (singer == nullptr) {
        return singer_id;
    }
    // The reference points into the singer, which the local shared pointer keeps alive until the
    // result is copied out.
    const QString& alternative = ((*singer).*alt_font)();
    return alternative.isEmpty() ? singer->font() : alternative;
}

QString SingerRegistry::AltFont1(const QString& singer_id) const {
    return AltFontOr(singer_id, &AISinger::alt_font_1);
}

QString SingerRegistry::AltFont2(const QString& singer_id) const {
    return AltFontOr(singer_id, &AISinger::alt_font_2);
}

QString SingerRegistry::AltFont4(const QString& singer_id) const {
    return AltFontOr(singer_id, &AISinger::alt_font_4);
}

QString SingerRegistry::MethodFont(const QString& singer_id, const QString& sing_method_id) const {
    const std::shared_ptr<AISinger> singer = FindSinger(singer_id);
    if (singer == nullptr) {
        return singer_id;
    }
    if (!singer->alt_font_3().isEmpty()) {
        return singer->alt_font_3();
    }
    const QList<std::shared_ptr<SingingMethod>>& methods = singer->singing_methods();
    if (methods.isEmpty()) {
        return singer->font();
    }
    if (!sing_method_id.isEmpty()) {
        for (const std::shared_ptr<SingingMethod>& method : methods) {
            if (method->id() == sing_method_id) {
                return method->id();
            }
        }
    }
    // Reached for an empty or unknown method id: with the methods m1 and m2, "m2" gives m2, while
    // "m9" or an empty id gives m1.
    return methods.constFirst()->id();
}

QString SingerRegistry::AvatarPath(const QString& singer_id) const {
    const std::shared_ptr<AISinger> singer = FindSinger(singer_id);
    // An unknown singer and a singer without a local image both end in an empty path, so one test
    // below covers the two.
    const QString path = singer == nullptr ? QString() : singer->TrackImagePath();
    return path.isEmpty() ? AISinger::DefaultAvatarPath() : path;
}

QString SingerRegistry::BackgroundImagePath(const QString& singer_id) const {
    const std::shared_ptr<AISinger> singer = FindSinger(singer_id);
    return singer == nullptr ? QStringLiteral("") : singer->BackgroundImagePath();
}

}  // namespace quorvel
