#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace quorvel {

// The latest release as the update check reports it.
struct AppVersionInfo {
    bool forced = false;
    QString title;
    QString content;
    QString url;  // the installer's address, its suffix set from `package`
    QDateTime date;
    qint64 size = 0;  // bytes, as the server states them
    QString name;
    QString os;
    QString architecture;
    QString package;  // the installer's file suffix, without the dot
    int build_id = 0;
    QString channel;
    QString md5;
    QString sha256;
};

// One start-page event: a banner picture and, optionally, a demo project.
struct AppEventInfo {
    QString image;
    QString uri;
    QString qvp_uri;
    QString qvp_name;
    QString qvp_md5;
};

// Everything the update check learns of the server side of the product.
struct AppUpdateInfo {
    QList<AppEventInfo> events;
    AppVersionInfo latest;
    QString ai_tag_url;
    QString ai_tag_md5;
};

}  // namespace quorvel
