#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

// One synthesis endpoint of an internal rendering server.
struct DebugEndpointInfo {
    QString endpoint;
    QStringList types;
    QString version;
    QString description;
    QStringList owners;
};
struct DebugMeta0Info : DebugEndpointInfo {};
struct DebugMeta1Info : DebugEndpointInfo {};
struct DebugWaveInfo : DebugEndpointInfo {};

struct DebugSingerConfMeta0 {
    QString phone;
    QString pitch;
};
struct DebugSingerConfMeta1 {
    QString power;
    QString breath;
    QString falsetto;
    QString energy;
};
struct DebugSingerConfWave {
    QString wave;
};

// A singer's model settings per synthesis step; each step null when not given.
struct DebugSingerConf {
    std::shared_ptr<DebugSingerConfMeta0> meta0;
    std::shared_ptr<DebugSingerConfMeta1> meta1;
    std::shared_ptr<DebugSingerConfWave> wave;
};

struct DebugSingerInfo {
    QString name;
    QString description;
    QString example;
    std::shared_ptr<DebugSingerConf> conf;
};

// One internal rendering server: its three endpoints (null when not given) and
// the singers it serves.
struct DebugServerInfo {
    QString description;
    std::shared_ptr<DebugMeta0Info> meta0;
    std::shared_ptr<DebugMeta1Info> meta1;
    std::shared_ptr<DebugWaveInfo> wave;
    QList<DebugSingerInfo> singers;
    QString source;
    // The developer's tick in the server choice.
    bool is_checked = false;
};

}  // namespace quorvel
