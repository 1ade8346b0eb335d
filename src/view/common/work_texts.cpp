/*
 * Turns plain values of a works list entry into display text, without keeping any state.
 */
#include "view/common/work_texts.h"

namespace quorvel {

namespace {

QString TwoDigits(int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

}  // namespace

QString FormatDuration(int seconds) { return TwoDigits(seconds / 60) + QLatin1Char(':') + TwoDigits(seconds % 60); }

QString FormatRelativeTime(const QDateTime& time, const QDateTime& now) {
    if (time.date() < now.date()) {
        return time.toString(QStringLiteral("MM-dd"));
    }
    // Compares times of day only, which works because earlier dates have already returned: 23:59
    // seen at 00:01 gives the date, not two minutes. Whole units are cut, not rounded, so 7300
    // seconds give 2 hours. A time slightly ahead of now on the same day is negative and reads as
    // just now.
    const int seconds = time.time().secsTo(now.time());
    if (seconds >= 3600) {
        return QString::number(seconds / 3600) + QStringLiteral("小时前");
    }
    if (seconds >= 60) {
        return QString::number(seconds / 60) + QStringLiteral("分钟前");
    }
    if (seconds <= 0) {
        return QStringLiteral("刚刚");
    }
    return QString::number(seconds) + QStringLiteral("秒前");
}

QString SingersText(const QStringList& singers) {
    const QString shown = singers.mid(0, 3).join(QStringLiteral("、"));
    return singers.size() > 3 ? shown + QStringLiteral("等") : shown;
}

QString MissingWorkFileText() { return QStringLiteral("指定工程文件不存在!"); }

}  // namespace quorvel
