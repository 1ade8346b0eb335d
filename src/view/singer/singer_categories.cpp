/*
 * Decides which category buttons a list of singers gets and which singers pass a chosen category
 * or search text. A category travels as its plain name: ButtonText escapes it for display, and
 * NameOfButtonText turns the clicked text back into the name that InCategory compares. The
 * functions keep no state.
 */
#include "view/singer/singer_categories.h"

#include "works/singer/ai_singer.h"

namespace quorvel::singer_categories {
namespace {

const char kRnB[] = "R&B";

bool HasStatus(const SingerMetadata& metadata, const QString& label) {
    for (const auto& status : metadata.statuses()) {
        if (status != nullptr && status->label() == label) {
            return true;
        }
    }
    return false;
}

}  // namespace

QStringList CategoryNames(const QList<std::shared_ptr<AISinger>>& singers) {
    QStringList names{QString::fromUtf8(kAll), QString::fromUtf8(kHot), QString::fromUtf8(kNew)};
    for (const auto& singer : singers) {
        const auto& metadata = singer->metadata();
        // The check covers the fixed names added so far, so a first tag of "热门" brings no second
        // button.
        if (metadata != nullptr && !metadata->tags().isEmpty() && !names.contains(metadata->tags().first())) {
            names.append(metadata->tags().first());
        }
    }
    names << QString::fromUtf8(kMale) << QString::fromUtf8(kFemale);
    return names;
}

QString ButtonText(const QString& name) {
    return name == QLatin1String(kRnB) ? QStringLiteral("R&&B") : name;
}

QString NameOfButtonText(const QString& text) {
    QString name = text;
    if (name.contains(QLatin1String("&&"))) {
        // "R&&B" loses the character at index 1 and is "R&B" again.
        name.remove(1, 1);
    }
    return name;
}

int ButtonWidth(const QString& name) {
    // The formula would give "R&B" 41, so it is pinned to the 31 of a two-character name (10 * 2 +
    // 11).
    return name == QLatin1String(kRnB) ? 31 : 10 * static_cast<int>(name.size()) + 11;
}

bool InCategory(const AISinger& singer, const QString& category) {
    if (category == QString::fromUtf8(kAll)) {
        return true;
    }
    const SingerMetadata* metadata = singer.metadata().get();
    if (metadata != nullptr) {
        if (category == QString::fromUtf8(kNew) && HasStatus(*metadata, QStringLiteral("New"))) {
            return true;
        }
        if (category == QString::fromUtf8(kHot) && HasStatus(*metadata, QStringLiteral("Hot"))) {
            return true;
        }
    }
    if ((category == QString::fromUtf8(kFemale) && singer.gender() == AISinger::kFemale) ||
        (category == QString::fromUtf8(kMale) && singer.gender() == AISinger::kMale)) {
        return true;
    }
    if (metadata == nullptr) {
        return true;
    }
    // Fixed categories whose status or gender did not match get here too, and their names are
    // looked up among the tags.
    return !category.isEmpty() && metadata->tags().contains(category);
}

bool MatchesSearch(const AISinger& singer, const QString& text) {
    return text.isEmpty() || singer.name().contains(text, Qt::CaseSensitive);
}

}  // namespace quorvel::singer_categories
