#pragma once

#include <QFile>
#include <QObject>
#include <QString>

namespace quorvel {

// The hand-over file through which a second start passes a project path to the
// running editor. It lies in the user's private runtime folder, beside the lock.
class OpenFileCenter : public QObject {
    Q_OBJECT
public:
    OpenFileCenter();
    ~OpenFileCenter() override;

    // The per-user folder of the lock file and the hand-over file.
    static QString InstanceDir();
    static QString HandOverPath();

    bool FileExists();
    QString ReadFile();
    void WriteFile(const QString& text);
    void RemoveFile();

private:
    QFile file_;
};

}  // namespace quorvel
