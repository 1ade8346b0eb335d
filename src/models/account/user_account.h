#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

#include "models/account/token_store.h"
#include "models/network/network_provider.h"

namespace quorvel {

class Chatter;

// Who is signed in: the product's token pair, the music service's token pair
// with its expiry, the profile, the chat partners and the avatar picture.
// Reached through Singleton<UserAccount>, created on the GUI thread at start-up.
//
// The network thread parses replies into it and the GUI thread and rendering
// workers read it, so one mutex guards every field; getters hand out copies, and
// nothing is emitted and no other component is called while it is held. The
// refreshing flag is atomic for the request builders.
//
// The music-service tokens are kept in a TokenStore (the system's credential
// store), never in setting.ini; only their expiry, which is no secret, is a
// setting. Log lines show tokens masked.
class UserAccount : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static constexpr char kSettingsGroup[] = "account_1";
    static constexpr char kAccessTokenKey[] = "account_corvane_access_token";
    static constexpr char kRefreshTokenKey[] = "account_corvane_refresh_token";
    static constexpr char kExpireDateKey[] = "account_refresh_token_expire_date";
    static constexpr char kExpireDateFormat[] = "yyyy-MM-dd hh:mm:ss";

    // Without a store the system's credential store is used.
    explicit UserAccount(std::unique_ptr<TokenStore> store = nullptr);
    ~UserAccount() override;

    // Tests pin the time a save computes its expiry from.
    void SetClock(Clock clock);

    bool is_refreshing() const { return is_refreshing_.load(); }
    void set_is_refreshing(bool refreshing) { is_refreshing_.store(refreshing); }
    // The product tokens: the access token marks a signed-in user, the refresh
    // token is the bearer credential of every REST and synthesis request.
    QString access_token() const;
    void set_access_token(const QString& token);
    QString refresh_token() const;
    void set_refresh_token(const QString& token);
    QString corvane_access_token() const;
    void set_corvane_access_token(const QString& token);
    QString corvane_refresh_token() const;
    QString name() const;
    void set_name(const QString& name);
    QString avatar_url() const;
    void set_avatar_url(const QString& url);
    QString union_id() const;
    void set_union_id(const QString& id);
    QDateTime refresh_token_expire_date() const;
    void set_refresh_token_expire_date(const QDateTime& date);
    QList<std::shared_ptr<Chatter>> chatters() const;
    bool fenvar_vip_flag() const;
    void set_fenvar_vip_flag(bool flag);

    void SetCorvaneRefreshToken(const QString& token);
    // The music-service refresh token is set and its expiry lies ahead.
    bool IsAccessTokenValid() const;

    // The start page's one way to the stored sign-in: the music-service tokens
    // from the store and their expiry from the settings. Tokens an older version
    // left in setting.ini move into the store and are blanked there.
    void LoadStoredTokens();
    void SaveLoginTokens(const QString& access, const QString& refresh);
    void ClearLoginTokens();
    void ParseCorvaneLoginReply(const QString& reply);
    bool ParseUserInfoReply(const QString& reply);

    std::shared_ptr<Chatter> FindChatter(const QString& id) const;
    QString GetAvatarImagePath() const;

    // The music service's two default avatars; their addresses end in these
    // tails. A deployment setting, with built-in placeholders.
    static QStringList DefaultAvatarTails();

signals:
    // The system's credential store does not answer: the sign-in lasts only
    // until the program ends. Sent once per run, from the thread that found out.
    void SnTokenStoreUnavailable();

public slots:
    void SlUpdateCorvaneAvatarImgUrlSuccess(QString url, QString file, quorvel::NetworkProvider::DOWNLOAD_TYPE type,
                                            QString hash_id);
    void SlUpdateChatterAvatarImgSuccess(QString url, QString file, quorvel::NetworkProvider::DOWNLOAD_TYPE type,
                                         QString hash_id);

public:
    // The local copy of a picture: the head-image folder and the address's last
    // path element after a digest of the whole address, so two addresses ending
    // alike ("…/1/head.png", "…/2/head.png") never share a file; empty when that
    // element is no plain file name.
    static QString LocalImagePath(const QString& url);

private:
    void PrepareChatterAvatars(const QList<std::shared_ptr<Chatter>>& chatters);
    void PrepareUserAvatar(const QString& avatar_url, const QString& union_id);
    void WriteExpireDate(const QString& text);

    std::atomic<bool> is_refreshing_{false};
    mutable QMutex mutex_;
    QString access_token_;
    QString refresh_token_;
    QString corvane_access_token_;
    QString corvane_refresh_token_;
    QString name_;
    QString avatar_url_;
    QString union_id_;
    QDateTime refresh_token_expire_date_;
    QList<std::shared_ptr<Chatter>> chatters_;
    bool fenvar_vip_flag_ = false;

    std::unique_ptr<TokenStore> store_;
    Clock clock_;
};

}  // namespace quorvel
