// Any bytes given as a reply of any online call end in a parsed record or a
// refusal, within the bounds the records allow.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

#include "models/log/mask_secret.h"
#include "models/network/bean_convert_utils.h"

namespace BCU = quorvel::BeanConvertUtils;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The parsers warn about every refused reply; a fuzzer sends millions.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Invalid UTF-8 turns into replacement characters, so every input reaches the parsers as a
    // string; the explicit size keeps embedded zero bytes.
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QString first;
    QString second;
    int code = 0;
    // The results of these four calls go unchecked: they only have to return, whatever an earlier
    // one left in the shared strings.
    BCU::JStr2CorvaneAnonymous(reply, first);
    BCU::JStr2CorvaneQRCode(reply, first, second);
    BCU::JStr2CorvaneQRReuslt(reply, first, code, first, second);
    BCU::JStr2CorvaneLoginTokens(reply, first, second);
    BCU::ProductUserInfo user;
    // An accepted reply must carry both tokens; after a refusal the record is not looked at.
    if (BCU::JStr2ProductUserInfo(reply, user) && (user.access_token.isEmpty() || user.refresh_token.isEmpty())) {
        __builtin_trap();
    }

    const auto update = BCU::JStr2AppUpdateInfo(reply);
    // A refused reply must still yield an update record, so null traps too; testing it first keeps
    // size from being read through a null pointer.
    if (update == nullptr || update->latest.size < 0) {
        __builtin_trap();
    }
    QList<std::shared_ptr<quorvel::DebugServerInfo>> servers;
    BCU::JStr2DebugServerList(servers, reply);
    BCU::JStr2TaskStatus(reply);
    BCU::JStr2TaskFileUrl(reply);
    BCU::JStr2TaskAccompanyUrl(reply);
    BCU::JStr2TaskVocalsUrl(reply);
    for (const auto& material : BCU::JStr2MaterialDataList(reply)) {
        if (material->file_size < 0) {
            __builtin_trap();
        }
    }
    BCU::JStr2AiTagInfo(reply);
    std::shared_ptr<quorvel::ChatInfo> chat;
    BCU::JStr2ChatInfo(reply, chat);

    // The excerpt may run one character past the limit: limit + 1 passes, limit + 2 traps.
    if (quorvel::ReplyExcerpt(reply).size() > quorvel::kReplyExcerptCharacters + 1) {
        __builtin_trap();
    }
    return 0;
}
