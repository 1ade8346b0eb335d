/*
 * Holds the sign-in state and moves it between server replies, the token store, the settings and
 * the avatar files. LoadStoredTokens brings back an earlier sign-in, SaveLoginTokens puts a new
 * pair into memory and the store, and ClearLoginTokens empties both. ParseUserInfoReply fills in
 * the profile, then either announces avatars already on disk or asks the bus to download them; the
 * two slots here pick up the finished downloads. Work is done on copies taken under the mutex,
 * because the mutex is not recursive and code run by a signal may call the getters.
 */
#include "models/account/user_account.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include "models/account/keychain_token_store.h"
#include "models/log/log_line.h"
#include "models/log/mask_secret.h"
#include "models/network/bean_convert_utils.h"
#include "models/provider/model_provider.h"
#include "models/service/home_module_service.h"
#include "models/singer/singer_handle.h"
#include "util/contained_path.h"
#include "util/data_paths.h"
#include "util/file_util.h"
#include "util/singleton.h"
#include "works/singer/chatter.h"
#include "works/singer/singer_json.h"

namespace quorvel {
namespace {

// Gives the name of a store entry, such as "account_1/account_corvane_access_token". Load, save
// and clear all go through it, so changing the format would leave tokens already stored out of
// reach.
QString StoreKey(const char* key) {
    return QLatin1String(UserAccount::kSettingsGroup) + QLatin1Char('/') + QLatin1String(key);
}

}  // namespace

UserAccount::UserAccount(std::unique_ptr<TokenStore> store) : clock_([] { return QDateTime::currentDateTime(); }) {
    // The handler is set before the store is first used, so a failure met by the first read or
    // write can already be reported.
    if (store == nullptr) {
        auto keychain = std::make_unique<KeychainTokenStore>();
        keychain->SetUnavailableHandler([this] { emit SnTokenStoreUnavailable(); });
        store = std::move(keychain);
    }
    store_ = std::move(store);
    // Both slots hear about every successful download and sort out their own by its type.
    connect(Bus(), &ModelProvider::SnRepDownloadSuccessByNet, this,
            &UserAccount::SlUpdateCorvaneAvatarImgUrlSuccess);
    connect(Bus(), &ModelProvider::SnRepDownloadSuccessByNet, this, &UserAccount::SlUpdateChatterAvatarImgSuccess);
}

UserAccount::~UserAccount() = default;

void UserAccount::SetClock(Clock clock) {
    QMutexLocker locker(&mutex_);
    clock_ = std::move(clock);
}

// Makes a locked getter that returns a copy and a locked setter that changes memory only; nothing
// reaches the store or the settings this way. Code already holding mutex_ must use the members
// directly, or it would deadlock.
#define QV_ACCOUNT_FIELD(Type, getter, setter, member) \
    Type UserAccount::getter() const {                 \
        QMutexLocker locker(&mutex_);                  \
        return member;                                 \
    }                                                  \
    void UserAccount::setter(const Type& value) {      \
        QMutexLocker locker(&mutex_);                  \
        member = value;                                \
    }

QV_ACCOUNT_FIELD(QString, access_token, set_access_token, access_token_)
QV_ACCOUNT_FIELD(QString, refresh_token, set_refresh_token, refresh_token_)
QV_ACCOUNT_FIELD(QString, corvane_access_token, set_corvane_access_token, corvane_access_token_)
QV_ACCOUNT_FIELD(QString, name, set_name, name_)
QV_ACCOUNT_FIELD(QString, avatar_url, set_avatar_url, avatar_url_)
QV_ACCOUNT_FIELD(QString, union_id, set_union_id, union_id_)
QV_ACCOUNT_FIELD(QDateTime, refresh_token_expire_date, set_refresh_token_expire_date, refresh_token_expire_date_)

#undef QV_ACCOUNT_FIELD

QString UserAccount::corvane_refresh_token() const {
    QMutexLocker locker(&mutex_);
    return corvane_refresh_token_;
}

QList<std::shared_ptr<Chatter>> UserAccount::chatters() const {
    QMutexLocker locker(&mutex_);
    // The list is a copy, but its pointers lead to the same Chatter objects, so the mutex does not
    // cover what a caller does with them.
    return chatters_;
}

bool UserAccount::fenvar_vip_flag() const {
    QMutexLocker locker(&mutex_);
    return fenvar_vip_flag_;
}

void UserAccount::set_fenvar_vip_flag(bool flag) {
    QMutexLocker locker(&mutex_);
    fenvar_vip_flag_ = flag;
}

void UserAccount::SetCorvaneRefreshToken(const QString& token) {
    // Logged before the lock is taken, so the mutex is not held during logging.
    QV_DEBUG(LOG_CAT_NETWORK) << "设置corvane token: " << MaskSecret(token);
    QMutexLocker locker(&mutex_);
    corvane_refresh_token_ = token;
}

bool UserAccount::IsAccessTokenValid() const {
    QMutexLocker locker(&mutex_);
    // An empty or unreadable expiry setting parses to an invalid date, which counts as not signed
    // in even when a refresh token is there.
    return !corvane_refresh_token_.isEmpty() && refresh_token_expire_date_.isValid() &&
           QDateTime::currentDateTime() < refresh_token_expire_date_;
}

void UserAccount::WriteExpireDate(const QString& text) {
    // An empty text is how the expiry is cleared: LoadStoredTokens then parses it to an invalid
    // date.
    Bus()->SetSetting(kSettingsGroup, kExpireDateKey, text);
}

void UserAccount::LoadStoredTokens() {
    ModelProvider* bus = Bus();
    // Runs before the reads below, so a token moved out of the settings is already used in the
    // same start.
    for (const char* key : {kAccessTokenKey, kRefreshTokenKey}) {
        const QString left_in_clear = bus->GetStringSetting(kSettingsGroup, key, QString());
        // An empty setting has to be skipped, since writing an empty value would remove the token
        // the store already holds.
        if (!left_in_clear.isEmpty()) {
            store_->Write(StoreKey(key), left_in_clear);
            bus->SetSetting(kSettingsGroup, key, QString());
        }
    }
    const QString access = store_->Read(StoreKey(kAccessTokenKey));
    const QString refresh = store_->Read(StoreKey(kRefreshTokenKey));
    const QDateTime expiry = QDateTime::fromString(bus->GetStringSetting(kSettingsGroup, kExpireDateKey, QString()),
                                                   QLatin1String(kExpireDateFormat));
    {
        // The slow reads are done by now; the three values change under one lock, so no reader
        // sees the new tokens with the old expiry.
        QMutexLocker locker(&mutex_);
        corvane_access_token_ = access;
        corvane_refresh_token_ = refresh;
        refresh_token_expire_date_ = expiry;
    }
    QV_DEBUG(LOG_CAT_NETWORK) << "stored login tokens, access: " << MaskSecret(access)
                              << " refresh: " << MaskSecret(refresh)
                              << " expire time: " << expiry.toString(QLatin1String(kExpireDateFormat));
}

void UserAccount::SaveLoginTokens(const QString& access, const QString& refresh) {
    // Half a pair is ignored, so the tokens held so far stay together as they are.
    if (access.isEmpty() || refresh.isEmpty()) {
        return;
    }
    set_corvane_access_token(access);
    SetCorvaneRefreshToken(refresh);
    store_->Write(StoreKey(kAccessTokenKey), access);
    store_->Write(StoreKey(kRefreshTokenKey), refresh);
    QDateTime now;
    {
        // The clock runs with the mutex held, so a clock passed to SetClock must not call back
        // into this object.
        QMutexLocker locker(&mutex_);
        now = clock_();
    }
    // Seven days less five seconds: a save on the 1st at 12:00:00 expires on the 8th at 11:59:55,
    // just before the full week is over.
    const QDateTime expiry = now.addDays(7).addSecs(-5);
    const QString expiry_text = expiry.toString(QLatin1String(kExpireDateFormat));
    // The stored text has no milliseconds, so after a restart the expiry can be up to a second
    // earlier than the one kept in memory now.
    WriteExpireDate(expiry_text);
    set_refresh_token_expire_date(expiry);
    QV_DEBUG(LOG_CAT_NETWORK) << "login refresh token success, access: " << MaskSecret(access)
                              << " refresh: " << MaskSecret(refresh) << " expire time: " << expiry_text;
}

void UserAccount::ClearLoginTokens() {
    set_is_refreshing(false);
    // An empty value removes the entry, so the next LoadStoredTokens finds no tokens.
    store_->Write(StoreKey(kAccessTokenKey), QString());
    store_->Write(StoreKey(kRefreshTokenKey), QString());
    WriteExpireDate(QString());
    {
        QMutexLocker locker(&mutex_);
        access_token_.clear();
        refresh_token_.clear();
        corvane_access_token_.clear();
    }
    // Called between two locked blocks because it takes the same mutex itself; inside either block
    // it would deadlock.
    SetCorvaneRefreshToken(QString());
    {
        QMutexLocker locker(&mutex_);
        name_.clear();
        avatar_url_.clear();
        union_id_.clear();
    }
    set_is_refreshing(false);
}

void UserAccount::ParseCorvaneLoginReply(const QString& reply) {
    QString access;
    QString refresh;
    // A reply that cannot be parsed leaves the present sign-in untouched.
    if (BeanConvertUtils::JStr2CorvaneLoginTokens(reply, access, refresh)) {
        SaveLoginTokens(access, refresh);
    }
}

// Takes in the reply in a fixed order: profile and chatters, singers, then the product tokens. A
// caller that sees the new access token therefore finds the new profile already in place. False
// means the reply could not be read and nothing was changed.
bool UserAccount::ParseUserInfoReply(const QString& reply) {
    BeanConvertUtils::ProductUserInfo info;
    if (!BeanConvertUtils::JStr2ProductUserInfo(reply, info)) {
        return false;
    }
    const QString& access = info.access_token;
    const QString& refresh = info.refresh_token;
    const QString& avatar = info.avatar_url;
    const QString& union_id = info.union_id;
    QList<std::shared_ptr<Chatter>> new_chatters;
    const bool has_chatters = info.has_chatters;
    if (has_chatters) {
        // Parsed into a local list first, so the mutex is needed only for the short append below.
        ParseChatters(info.chatters, new_chatters);
    }
    QList<std::shared_ptr<Chatter>> all_chatters;
    {
        QMutexLocker locker(&mutex_);
        avatar_url_ = avatar;
        name_ = info.name;
        union_id_ = union_id;
        fenvar_vip_flag_ = info.vip;
        chatters_.append(new_chatters);
        // Copied out so that PrepareChatterAvatars, which emits signals, can walk the list without
        // the mutex.
        all_chatters = chatters_;
    }
    if (has_chatters) {
        PrepareChatterAvatars(all_chatters);
    }
    Singleton<SingerHandle>::Instance()->LoadSingerByUserJsonData(info.singers);
    {
        QMutexLocker locker(&mutex_);
        access_token_ = access;
        refresh_token_ = refresh;
    }
    PrepareUserAvatar(avatar, union_id);
    QV_DEBUG(LOG_CAT_NETWORK) << "login refresh af token success, access: " << MaskSecret(access)
                              << " refresh: " << MaskSecret(refresh);
    return true;
}

QString UserAccount::LocalImagePath(const QString& url) {
    const QString name = FileUtil::FileNameFromPath(url);
    // The bare name is checked before the digest is put in front, because the prefix would
    // disguise a bad one: ".." would become sixteen hex digits followed by "-..", an ordinary file
    // name.
    if (ContainedFilePath(DataPaths::HeadImgDir(), name).isEmpty()) {
        return QString();
    }
    // SHA-256 gives 64 hex digits, of which the first 16 are kept. The query is hashed too, so a
    // picture whose address changes in any part gets a new file and is downloaded again.
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return ContainedFilePath(DataPaths::HeadImgDir(), QString::fromLatin1(digest) + QLatin1Char('-') + name);
}

// Gets each chatter's picture ready without waiting. A file already on disk is announced at once;
// otherwise a download is requested with the chatter's id as its hash id, and
// SlUpdateChatterAvatarImgSuccess announces it under that id later.
void UserAccount::PrepareChatterAvatars(const QList<std::shared_ptr<Chatter>>& chatters) {
    SingerHandle* handle = Singleton<SingerHandle>::Instance();
    for (const std::shared_ptr<Chatter>& chatter : chatters) {
        if (chatter->image().isEmpty()) {
            continue;
        }
        const QString path = LocalImagePath(chatter->image());
        if (path.isEmpty()) {
            QV_WARNING(LOG_CAT_NETWORK) << "chatter avatar address has no file name, skipped: " << chatter->id();
        } else if (QFile::exists(path)) {
            emit handle->SnPreparedChatterAvatarSuccess(chatter->id());
        } else {
            emit Bus()->SnReqDownloadFileByNet(chatter->image(), path, NetworkProvider::kDownloadUnused,
                                               chatter->id());
        }
    }
}

// Works like PrepareChatterAvatars for the user's own picture. The separate download type is what
// leads the reply to SlUpdateCorvaneAvatarImgUrlSuccess.
void UserAccount::PrepareUserAvatar(const QString& avatar_url, const QString& union_id) {
    if (avatar_url.isEmpty()) {
        return;
    }
    const QString path = LocalImagePath(avatar_url);
    if (path.isEmpty()) {
        QV_WARNING(LOG_CAT_NETWORK) << "user avatar address has no file name, skipped";
    } else if (QFile::exists(path)) {
        emit Singleton<HomeModuleService>::Instance()->SnUserCorvaneAvatarImgUpdateByHomeService();
    } else {
        emit Bus()->SnReqDownloadFileByNet(avatar_url, path, NetworkProvider::kDownloadUserAvatar, union_id);
    }
}

// Returns the first chatter with this id, or null. The returned pointer keeps the chatter alive
// after the lock is gone.
std::shared_ptr<Chatter> UserAccount::FindChatter(const QString& id) const {
    QMutexLocker locker(&mutex_);
    for (const std::shared_ptr<Chatter>& chatter : chatters_) {
        if (chatter->id() == id) {
            return chatter;
        }
    }
    return nullptr;
}

QStringList UserAccount::DefaultAvatarTails() {
    QStringList tails = Bus()->GetStringListSetting("server", "server_default_avatar_tails");
    // An unset or empty setting falls back to the built-in pair, so the result is not empty.
    if (tails.isEmpty()) {
        tails = {QStringLiteral("QvDefaultAvatarKeyA00001/109951100000000001.jpg"),
                 QStringLiteral("QvDefaultAvatarKeyB00002/109951100000000002.jpg")};
    }
    return tails;
}

QString UserAccount::GetAvatarImagePath() const {
    const QString url = avatar_url();
    const QString fallback = QStringLiteral(":/img/home/%1").arg(QStringLiteral("login_default"));
    for (const QString& tail : DefaultAvatarTails()) {
        // Only the end is compared, so the same default picture is recognised under any host or
        // leading path. A tail must not be an empty string, as every address ends with one.
        if (url.endsWith(tail)) {
            return fallback;
        }
    }
    const QString path = url.isEmpty() ? QString() : LocalImagePath(url);
    // Until the download has finished the file is missing and the built-in picture is shown; the
    // update signal is the moment to ask again.
    return !path.isEmpty() && QFile::exists(path) ? path : fallback;
}

void UserAccount::SlUpdateCorvaneAvatarImgUrlSuccess(QString url, QString file,
                                                     NetworkProvider::DOWNLOAD_TYPE type, QString hash_id) {
    Q_UNUSED(file);
    Q_UNUSED(hash_id);
    // Comparing the address drops a late download of a picture that has since been replaced or
    // cleared.
    if (type == NetworkProvider::kDownloadUserAvatar && url == avatar_url()) {
        emit Singleton<HomeModuleService>::Instance()->SnUserCorvaneAvatarImgUpdateByHomeService();
    }
}

void UserAccount::SlUpdateChatterAvatarImgSuccess(QString url, QString file, NetworkProvider::DOWNLOAD_TYPE type,
                                                  QString hash_id) {
    Q_UNUSED(url);
    Q_UNUSED(file);
    // Any download requested with this type is announced as a chatter avatar, so its hash id has
    // to be a chatter id.
    if (type == NetworkProvider::kDownloadUnused) {
        emit Singleton<SingerHandle>::Instance()->SnPreparedChatterAvatarSuccess(hash_id);
    }
}

}  // namespace quorvel
