#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

class AISinger;

// The singer library's categories: which exist for a list of singers, how wide
// their buttons are, and which singers each one shows.
namespace singer_categories {

inline constexpr char kAll[] = "全部";
inline constexpr char kHot[] = "热门";
inline constexpr char kNew[] = "最新";
inline constexpr char kMale[] = "男声";
inline constexpr char kFemale[] = "女声";

// "全部", "热门", "最新", each singer's first tag once (in list order), "男声", "女声".
QStringList CategoryNames(const QList<std::shared_ptr<AISinger>>& singers);
// What a button shows for a category: a lone '&' would turn into a shortcut mark.
QString ButtonText(const QString& name);
// The category a button stands for, from its text.
QString NameOfButtonText(const QString& text);
// 10 px per character and 11 px more; "R&B" gets 31.
int ButtonWidth(const QString& name);

// Whether a singer belongs to the category. A singer without metadata belongs to
// every category; a tag that is never first still counts.
bool InCategory(const AISinger& singer, const QString& category);
// An empty text matches everyone; otherwise a case-sensitive part of the name.
bool MatchesSearch(const AISinger& singer, const QString& text);

}  // namespace singer_categories
}  // namespace quorvel
