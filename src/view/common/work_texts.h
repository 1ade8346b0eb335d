#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts both works lists show for an entry.
namespace quorvel {

// Minutes and seconds, each at least two digits: 65 → "01:05", 6000 → "100:00".
QString FormatDuration(int seconds);
// How long ago `time` was, seen at `now`: "刚刚", "N秒前", "N分钟前", "N小时前"
// within the same day, the date as "MM-dd" for an earlier day.
QString FormatRelativeTime(const QDateTime& time, const QDateTime& now);
// The first three names joined with "、", followed by "等" when there are more.
QString SingersText(const QStringList& singers);
// What a person is told who opens a listed work whose file was moved or deleted.
QString MissingWorkFileText();

}  // namespace quorvel
