/*
 * Reads and writes settings in two INI files, one for the application and one for projects. The
 * typed getters wrap their default in a QVariant, fetch through Read and convert the result;
 * GetStringList and SetValue run the same enter, access, leave sequence themselves. The open group
 * is state of the shared QSettings object, so the lock has to span the whole sequence.
 */
#include "models/settings/local_provider.h"

#include "util/data_paths.h"

namespace quorvel {

namespace {

QString GroupName(const QByteArray& group) {
    return QString::fromUtf8(group);
}

}  // namespace

LocalProvider::LocalProvider() {
    const QString folder = DataPaths::ConfigDir();
    app_settings_ = std::make_unique<QSettings>(folder + QStringLiteral("/setting.ini"), QSettings::IniFormat);
    project_settings_ =
        std::make_unique<QSettings>(folder + QStringLiteral("/project_setting.ini"), QSettings::IniFormat);
}

LocalProvider::~LocalProvider() = default;

QVariant LocalProvider::Read(QSettings& settings, const QByteArray& group, const QByteArray& key,
                             const QVariant& default_value) {
    QMutexLocker guard(&mutex_);
    // Until endGroup the group prefixes the keys used on this object. A second thread entering in
    // between would nest its group, so "b" inside "a" would address "a/b".
    settings.beginGroup(GroupName(group));
    QVariant value = settings.value(QString::fromUtf8(key), default_value);
    settings.endGroup();
    return value;
}

bool LocalProvider::GetBool(const QByteArray& group, const QByteArray& key, bool default_value) {
    return Read(*app_settings_, group, key, QVariant(default_value)).toBool();
}

int LocalProvider::GetInt(const QByteArray& group, const QByteArray& key, int default_value) {
    // The default stands in for a missing key only: stored text that is no number, such as "abc",
    // converts to 0.
    return Read(*app_settings_, group, key, QVariant(default_value)).toInt();
}

double LocalProvider::GetDouble(const QByteArray& group, const QByteArray& key, double default_value) {
    return Read(*app_settings_, group, key, QVariant(default_value)).toDouble();
}

QString LocalProvider::GetString(const QByteArray& group, const QByteArray& key, const QString& default_value) {
    return Read(*app_settings_, group, key, QVariant(default_value)).toString();
}

QStringList LocalProvider::GetStringList(const QByteArray& group, const QByteArray& key) {
    QMutexLocker guard(&mutex_);
    app_settings_->beginGroup(GroupName(group));
    QStringList list;
    if (app_settings_->contains(QString::fromUtf8(key))) {
        list = app_settings_->value(QString::fromUtf8(key), QVariant()).toStringList();
    }
    app_settings_->endGroup();
    return list;
}

QByteArray LocalProvider::GetWindowGeometry(const QByteArray& default_value) {
    return Read(*app_settings_, "preferences", "preferences_geometry_1_2_1_4", QVariant(default_value)).toByteArray();
}

QVariant LocalProvider::GetProjectSingerList(const QByteArray& group, const QVariant& default_value) {
    return Read(*project_settings_, group, "proj_setting_singer_list", default_value);
}

void LocalProvider::SetValue(const QByteArray& group, const QByteArray& key, const QVariant& value) {
    QMutexLocker guard(&mutex_);
    app_settings_->beginGroup(GroupName(group));
    app_settings_->setValue(QString::fromUtf8(key), value);
    app_settings_->endGroup();
    // Without sync the value would reach the disk at some later turn of the event loop, and a
    // crash before that would lose it.
    app_settings_->sync();
}

}  // namespace quorvel
