/*
 * Holds the texts shown for failed renders, keyed by pipeline error code. Each call builds a new
 * map, so a caller may change its copy freely. Code 106 is the one found in both maps; a lookup
 * must allow for codes that are missing.
 */
#include "models/rendering/handlers/rendering_failure_messages.h"

namespace quorvel {

QMap<int, QString> RenderingUserMessages() {
    const QString retry_build = QStringLiteral("创建请求失败，请重试");
    const QString bad_argument = QStringLiteral("请求参数错误，请稍后重试~");
    return {
        {11, QStringLiteral("设置Audio音频失败，请重试")},
        {21, retry_build},
        {23, retry_build},
        {25, retry_build},
        {101, QStringLiteral("请求失败，请稍后重试~")},
        {102, bad_argument},
        {103, bad_argument},
        {104, QStringLiteral("您如下歌手已暂停使用，请更换歌手后重试：")},
        {105, QStringLiteral("很抱歉，您的账户已被限制")},
        {106, QStringLiteral("检测到有敏感文案，请尝试重新输入或替换文字，如有问题可点击软件左上角「帮助」-「用户反馈」与我们联系~")},
        {109, QStringLiteral("合成失败~请检查网络问题，如仍然无法合成，可点击软件左上角「帮助」-「用户反馈」与我们联系~")},
    };
}

QMap<int, QString> RenderingExtraNotices() {
    return {{106, QStringLiteral("注意：\n检测到您多次输入敏感词汇，请重新检查您的歌词输入")}};
}

}  // namespace quorvel
