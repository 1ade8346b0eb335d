/*
 * Gives the fixed Chinese text for the code a load result carries.
 */
#include "works/project/works_parse_error.h"

namespace quorvel {

QString WorksParseError::ErrorText() const {
    switch (error_code) {
    case kNoError: return QStringLiteral("没有错误");
    case kFileNotExist: return QStringLiteral("文件不存在");
    case kFileOpenFailed: return QStringLiteral("文件打开失败");
    case kJsonParseFailed: return QStringLiteral("json解析失败");
    case kNoNote: return QStringLiteral("不存在note");
    case kProtoParseFailed: return QStringLiteral("proto解析错误");
    case kVersionMismatch: return QStringLiteral("版本不匹配");
    case kBpmOutOfRange: return QStringLiteral("BPM不符合规范");
    case kUnknown: return QStringLiteral("未知错误");
    // The constructor takes a plain int, so a value that no enumerator has, such as 9, can get
    // this far.
    default: return QString();
    }
}

}  // namespace quorvel
