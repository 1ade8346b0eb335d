#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "models/provider/model_provider_interface.h"

namespace quorvel {

// Provider type 2: "setting.ini" and "project_setting.ini" in the Config folder.
// It lives on the GUI thread but is read from pool and provider threads too, so
// every group/read/write sequence runs under one lock.
class LocalProvider : public ModelProviderInterface {
    Q_OBJECT
public:
    LocalProvider();
    ~LocalProvider() override;

    bool GetBool(const QByteArray& group, const QByteArray& key, bool default_value);
    int GetInt(const QByteArray& group, const QByteArray& key, int default_value);
    double GetDouble(const QByteArray& group, const QByteArray& key, double default_value);
    QString GetString(const QByteArray& group, const QByteArray& key, const QString& default_value);
    QStringList GetStringList(const QByteArray& group, const QByteArray& key);
    QByteArray GetWindowGeometry(const QByteArray& default_value);
    QVariant GetProjectSingerList(const QByteArray& group, const QVariant& default_value);
    // Stores and flushes at once.
    void SetValue(const QByteArray& group, const QByteArray& key, const QVariant& value);

private:
    QVariant Read(QSettings& settings, const QByteArray& group, const QByteArray& key, const QVariant& default_value);

    QMutex mutex_;
    std::unique_ptr<QSettings> app_settings_;
    std::unique_ptr<QSettings> project_settings_;
};

}  // namespace quorvel
