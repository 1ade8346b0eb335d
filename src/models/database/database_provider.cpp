/*
 * Keeps the user's works in a local SQLite table and serves requests that arrive over the
 * ModelProvider bus. SlThreadInit has to run first, on the thread that will do the queries,
 * because Qt ties a connection to the thread that created it. It opens the file, creates and fills
 * the table if there is none, and then connects the request slots. Loading and single inserts
 * answer with a signal, while batch inserts, updates and deletes only log a failure.
 */
#include "models/database/database_provider.h"

#include <QDir>
#include <QSqlQuery>

#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "works/config/config.h"

namespace quorvel {

namespace {

const QString& Table() {
    static const QString table = QString::fromLatin1(DatabaseProvider::kTableName);
    return table;
}

// The id column is left out so that SQLite assigns it. The placeholder names have to match those
// in BindRecord.
QString InsertStatement() {
    return QStringLiteral("INSERT INTO ") + Table() + QStringLiteral(" ") +
           QStringLiteral("(path, duration, singers, modify_time)") + QStringLiteral(" ") +
           QStringLiteral("VALUES (:path, :duration, :singers, :modify_time);");
}

// Fills the placeholders shared by the insert and the full update; the update binds its id itself.
void BindRecord(QSqlQuery& query, const UserWorkInfo& info) {
    query.bindValue(QStringLiteral(":path"), info.path);
    query.bindValue(QStringLiteral(":duration"), info.duration);
    // The singers "A" and "B" are stored as "A&B" and split again on loading, so a name must not
    // contain "&" itself.
    query.bindValue(QStringLiteral(":singers"), info.singers.join(QLatin1Char('&')));
    query.bindValue(QStringLiteral(":modify_time"), info.modify_time);
}

}  // namespace

DatabaseProvider::DatabaseProvider() = default;

DatabaseProvider::~DatabaseProvider() {
    if (database_.isValid() && database_.isOpen()) {
        database_.close();
    }
    // The member has to let go of the connection before removeDatabase, which otherwise warns that
    // it is still in use.
    database_ = QSqlDatabase();
    // The name is empty when OpenDatabase never ran, and then there is no connection to remove.
    if (!connection_name_.isEmpty()) {
        QSqlDatabase::removeDatabase(connection_name_);
    }
}

// SlLoadUserWorkInfoList reads the columns by position, so their order here must not change
// without it. The unique path makes an insert or update fail when another row already has that
// path.
QString DatabaseProvider::CreateTableStatement() {
    return QStringLiteral("CREATE TABLE ") + Table() +
           QStringLiteral(
               "\n(\n"
               "id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
               "path TEXT UNIQUE NOT NULL,\n"
               "duration INTEGER,\n"
               "singers TINYTEXT,\n"
               "modify_time TIMESTAMP NOT NULL\n"
               ");");
}

// Opens the database before connecting, so no request reaches a slot ahead of the table. The slots
// are connected even if opening failed: a load then still answers, with an empty list, and an
// insert answers with its failure signal. Call it once, as a second call would connect every slot
// twice.
void DatabaseProvider::SlThreadInit() {
    OpenDatabase();
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnReqGetUserWorkInfoListByDB, this, &DatabaseProvider::SlLoadUserWorkInfoList);
    connect(bus, &ModelProvider::SnReqInsertWorkInfoByDB, this, &DatabaseProvider::SlInsertWorkInfo);
    connect(bus, &ModelProvider::SnReqInsertWorkInfoListByDB, this, &DatabaseProvider::SlInsertWorkInfoList);
    connect(bus, &ModelProvider::SnReqUpdateUserWorkInfoByDB, this, &DatabaseProvider::SlUpdateUserWorkInfo);
    connect(bus, &ModelProvider::SnReqUpdateUserWorkInfoPathByDB, this, &DatabaseProvider::SlUpdateUserWorkInfoPath);
    connect(bus, &ModelProvider::SnReqUpdateUserWorkInfoSingersByDB, this,
            &DatabaseProvider::SlUpdateUserWorkInfoSingers);
    connect(bus, &ModelProvider::SnReqUpdateUserWorkInfoModifyTimeByDB, this,
            &DatabaseProvider::SlUpdateUserWorkInfoModifyTime);
    connect(bus, &ModelProvider::SnReqDeleteUserWorkInfoListByDB, this, &DatabaseProvider::SlDeleteUserWorkInfoList);
}

void DatabaseProvider::OpenDatabase() {
    database_path_ = DataPaths::DbDir() + QDir::separator() + QStringLiteral("quorvel_local.db");
    // The default connection: this provider is its only user, on its own thread.
    connection_name_ = QString::fromLatin1(QSqlDatabase::defaultConnection);
    // With no name given, Qt registers the default connection, the same one connection_name_ holds
    // for the destructor.
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    database_.setDatabaseName(database_path_);
    if (!database_.open()) {
        return;
    }
    // A missing table marks the first run. Once it exists the recent projects are not copied
    // again, even if the user has deleted all the rows.
    if (!database_.tables(QSql::Tables).contains(Table())) {
        CreateWorkInfoTable();
        MigrateRecentProjects();
    }
}

void DatabaseProvider::CreateWorkInfoTable() {
    QSqlQuery query(database_);
    if (!query.exec(CreateTableStatement())) {
        RecordDbError(query.lastError(), query.lastQuery());
    }
}

// Opens a transaction and prepares the insert for many rows. After true the caller owes a commit
// or a rollback; after false no transaction is left open by the failed prepare. One transaction
// also spares SQLite a separate commit for each row.
bool DatabaseProvider::BeginInsertBatch(QSqlQuery& query) {
    if (!database_.transaction()) {
        RecordDbError(database_.lastError(), QStringLiteral("开启事务失败"));
        return false;
    }
    if (!query.prepare(InsertStatement())) {
        RecordDbError(query.lastError(), query.lastQuery());
        database_.rollback();
        return false;
    }
    return true;
}

void DatabaseProvider::MigrateRecentProjects() {
    Config config;
    const Config::RecentProjects* recent = config.Load();
    // Leaves before a transaction is opened, so there is nothing to undo.
    if (recent == nullptr || recent->empty()) {
        return;
    }
    QSqlQuery query(database_);
    if (!BeginInsertBatch(query)) {
        return;
    }
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    // Row by row: a path listed twice (the column is unique) skips that entry
    // instead of refusing the whole list.
    for (const proto::RecentProject& project : *recent) {
        UserWorkInfo info;
        info.path = QString::fromStdString(project.file_path());
        bool is_number = false;
        // Text that is not a whole number gives 0: "215" becomes 215, "3:35" becomes 0. The entry
        // is kept either way.
        info.duration = QString::fromStdString(project.duration()).toInt(&is_number, 10);
        info.modify_time = QDateTime::fromString(QString::fromStdString(project.last_modify_time()), Qt::ISODate);
        const QByteArray group = QString::fromUtf8(info.path.toLatin1()).toUtf8();
        const QVariant singers = bus->GetProjectSingerList(group, QString());
        // A setting of any other type is ignored and the work is stored without singers.
        if (singers.typeId() == QMetaType::QString || singers.typeId() == QMetaType::QStringList) {
            info.singers = singers.toStringList();
        }
        BindRecord(query, info);
        // A broken constraint undoes only this one statement in SQLite; the transaction stays open
        // and the other rows are still committed.
        if (!query.exec()) {
            RecordDbError(query.lastError(), query.lastQuery());
        }
    }
    if (!database_.commit()) {
        RecordDbError(database_.lastError(), QStringLiteral("提交事务失败"));
    }
}

// Answers with all works, latest modification first. A failed query also answers, with an empty
// list, so the receiver cannot tell it from an empty table; only the log shows the difference.
void DatabaseProvider::SlLoadUserWorkInfoList() {
    QList<std::shared_ptr<UserWorkInfo>> list;
    QSqlQuery query(database_);
    if (query.exec(QStringLiteral("SELECT * FROM ") + Table() + QStringLiteral(" ") +
                   QStringLiteral("ORDER BY modify_time DESC;"))) {
        while (query.next()) {
            auto info = std::make_shared<UserWorkInfo>();
            // The numbers follow the column order of CreateTableStatement: id, path, duration,
            // singers, modify_time.
            info->id = query.value(0).toInt();
            info->path = query.value(1).toString();
            info->duration = query.value(2).toInt();
            const QString singers = query.value(3).toString();
            // Splitting an empty text with KeepEmptyParts would give a list of one nameless singer
            // instead of an empty list.
            if (!singers.isEmpty()) {
                info->singers = singers.split(QLatin1Char('&'), Qt::KeepEmptyParts);
            }
            info->modify_time = QDateTime::fromString(query.value(4).toString(), Qt::ISODate);
            list.append(info);
        }
    } else {
        RecordDbError(query.lastError(), query.lastQuery());
    }
    emit Singleton<ModelProvider>::Instance()->SnRepGetUserWorksSuccessByDB(list);
}

// Answers with one success or failure signal, and work_temp_id goes back unchanged so the sender
// can match the answer to its request.
void DatabaseProvider::SlInsertWorkInfo(int work_temp_id, std::shared_ptr<UserWorkInfo> work_info_ptr) {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    if (work_info_ptr == nullptr) {
        emit bus->SnRepInsertWorkInfoFailByDb(work_temp_id, work_info_ptr);
        return;
    }
    QSqlQuery query(database_);
    if (query.prepare(InsertStatement())) {
        BindRecord(query, *work_info_ptr);
        if (query.exec()) {
            const int new_id = query.lastInsertId().toInt();
            // The row id is written into the sender's own object, before the signal, so receivers
            // find it set.
            work_info_ptr->id = new_id;
            emit bus->SnRepInsertWorkInfoSuccessByDb(new_id, work_temp_id, work_info_ptr);
            return;
        }
    }
    // Reached when either prepare or exec failed, as success has already returned.
    RecordDbError(query.lastError(), query.lastQuery());
    emit bus->SnRepInsertWorkInfoFailByDb(work_temp_id, work_info_ptr);
}

// Stores the whole list or nothing, unlike MigrateRecentProjects: if the second of three works
// repeats a stored path, the first is rolled back and the third is not tried.
void DatabaseProvider::SlInsertWorkInfoList(QList<std::shared_ptr<UserWorkInfo>> work_info_list) {
    // The list is passed by value, so dropping null entries leaves the sender's list alone.
    work_info_list.removeAll(nullptr);
    if (work_info_list.isEmpty()) {
        return;
    }
    QSqlQuery query(database_);
    if (!BeginInsertBatch(query)) {
        return;
    }
    // The ids are held back until the commit has succeeded, so a batch that was rolled back does
    // not leave its works with ids of rows that do not exist. Both lists have the same order and
    // length by then.
    QList<int> ids;
    for (const std::shared_ptr<UserWorkInfo>& info : std::as_const(work_info_list)) {
        BindRecord(query, *info);
        if (!query.exec()) {
            RecordDbError(query.lastError(), query.lastQuery());
            if (!database_.rollback()) {
                RecordDbError(database_.lastError(), QStringLiteral("回滚失败"));
            }
            return;
        }
        ids.append(query.lastInsertId().toInt());
    }
    if (!database_.commit()) {
        RecordDbError(database_.lastError(), QStringLiteral("提交事务失败"));
        return;
    }
    // Each row's own insert id, rather than counting back from the last one.
    for (qsizetype i = 0; i < work_info_list.size(); ++i) {
        work_info_list[i]->id = ids[i];
    }
}

// Overwrites every column of the row with this id. An id without a row changes nothing and is not
// logged, because the statement itself succeeds.
void DatabaseProvider::SlUpdateUserWorkInfo(std::shared_ptr<UserWorkInfo> work_info_ptr) {
    if (work_info_ptr == nullptr) {
        return;
    }
    QSqlQuery query(database_);
    if (query.prepare(QStringLiteral("UPDATE ") + Table() + QStringLiteral(" ") +
                      QStringLiteral("SET path = :path, duration = :duration, singers = :singers, "
                                     "modify_time = :modify_time") +
                      QStringLiteral(" ") + QStringLiteral("WHERE id = :id;"))) {
        BindRecord(query, *work_info_ptr);
        query.bindValue(QStringLiteral(":id"), work_info_ptr->id);
        if (query.exec()) {
            return;
        }
    }
    RecordDbError(query.lastError(), query.lastQuery());
}

void DatabaseProvider::SlUpdateUserWorkInfoPath(int work_info_id, QString new_path) {
    QSqlQuery query(database_);
    if (query.prepare(QStringLiteral("UPDATE ") + Table() + QStringLiteral(" SET path = :path WHERE id = :id;"))) {
        query.bindValue(QStringLiteral(":path"), new_path);
        query.bindValue(QStringLiteral(":id"), work_info_id);
        // If another row already has the new path, the update fails, is logged, and the old path
        // stays.
        if (query.exec()) {
            return;
        }
    }
    RecordDbError(query.lastError(), query.lastQuery());
}

void DatabaseProvider::SlUpdateUserWorkInfoSingers(int work_info_id, QStringList singers) {
    // An empty list is ignored, so this request cannot clear the singers; the full update can.
    if (singers.isEmpty()) {
        return;
    }
    QSqlQuery query(database_);
    if (query.prepare(QStringLiteral("UPDATE ") + Table() +
                      QStringLiteral(" SET singers = :singers WHERE id = :id;"))) {
        query.bindValue(QStringLiteral(":singers"), singers.join(QLatin1Char('&')));
        query.bindValue(QStringLiteral(":id"), work_info_id);
        if (query.exec()) {
            return;
        }
    }
    RecordDbError(query.lastError(), query.lastQuery());
}

void DatabaseProvider::SlUpdateUserWorkInfoModifyTime(int work_info_id, QDateTime time) {
    // An invalid time is dropped, which keeps the stored one and with it the work's place in the
    // sorted list.
    if (!time.isValid()) {
        return;
    }
    QSqlQuery query(database_);
    if (query.prepare(QStringLiteral("UPDATE ") + Table() + QStringLiteral(" ") +
                      QStringLiteral("SET modify_time = :modify_time WHERE id = :id;"))) {
        query.bindValue(QStringLiteral(":modify_time"), time);
        query.bindValue(QStringLiteral(":id"), work_info_id);
        if (query.exec()) {
            return;
        }
    }
    RecordDbError(query.lastError(), query.lastQuery());
}

void DatabaseProvider::SlDeleteUserWorkInfoList(QList<int> work_info_ids) {
    if (work_info_ids.isEmpty()) {
        return;
    }
    QStringList placeholders;
    for (qsizetype i = 0; i < work_info_ids.size(); ++i) {
        // Each id gets its own placeholder: the ids 4 and 9 produce "IN (:id0, :id1)", with 4
        // bound to :id0 and 9 to :id1. Ids without a row are simply passed over.
        placeholders.append(QStringLiteral(":id%1").arg(i));
    }
    QSqlQuery query(database_);
    if (query.prepare(QStringLiteral("DELETE FROM ") + Table() + QStringLiteral(" WHERE id IN (") +
                      placeholders.join(QStringLiteral(", ")) + QStringLiteral(");"))) {
        for (qsizetype i = 0; i < work_info_ids.size(); ++i) {
            query.bindValue(placeholders[i], work_info_ids[i]);
        }
        if (query.exec()) {
            return;
        }
    }
    RecordDbError(query.lastError(), query.lastQuery());
}

void DatabaseProvider::RecordDbError(const QSqlError& error, const QString& statement) {
    // Without noquote the statement would be logged in quotes with its line breaks escaped.
    // Prepared statements appear with their placeholders, not the bound values; transaction
    // failures pass a short description instead of SQL.
    QV_CRITICAL(LOG_CAT_DATABASE).noquote() << error.text() << QStringLiteral("\nSQL执行语句：") << statement;
}

}  // namespace quorvel
