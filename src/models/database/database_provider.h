#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>

#include "models/database/user_work_info.h"
#include "models/provider/model_provider_interface.h"

namespace quorvel {

// Provider type 5: the work list in SQLite ("db/quorvel_local.db", table
// "qv_work_info_tb"), served on the provider's own thread. Every value reaches
// SQL as a bound parameter.
class DatabaseProvider : public ModelProviderInterface {
    Q_OBJECT
public:
    static constexpr const char kTableName[] = "qv_work_info_tb";

    DatabaseProvider();
    ~DatabaseProvider() override;

    static QString CreateTableStatement();

public slots:
    void SlThreadInit() override;
    void SlLoadUserWorkInfoList();
    void SlInsertWorkInfo(int work_temp_id, std::shared_ptr<quorvel::UserWorkInfo> work_info_ptr);
    void SlInsertWorkInfoList(QList<std::shared_ptr<quorvel::UserWorkInfo>> work_info_list);
    void SlUpdateUserWorkInfo(std::shared_ptr<quorvel::UserWorkInfo> work_info_ptr);
    void SlUpdateUserWorkInfoPath(int work_info_id, QString new_path);
    void SlUpdateUserWorkInfoSingers(int work_info_id, QStringList singers);
    void SlUpdateUserWorkInfoModifyTime(int work_info_id, QDateTime time);
    void SlDeleteUserWorkInfoList(QList<int> work_info_ids);

private:
    void OpenDatabase();
    void CreateWorkInfoTable();
    void MigrateRecentProjects();
    // Begins a transaction and prepares the insert; false (logged, rolled back)
    // when either fails.
    bool BeginInsertBatch(QSqlQuery& query);
    void RecordDbError(const QSqlError& error, const QString& statement);

    QString connection_name_;
    QString database_path_;
    QSqlDatabase database_;
};

}  // namespace quorvel
