#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include "resources/img/image_resources.h"
#include "resources/piano/piano_resources.h"

// The macro must be used outside any namespace.
static void InitAppResources() { Q_INIT_RESOURCE(app_resources); }
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace {

// Resource paths as the sources write them: quoted (":/img/x", ":img/x"), in a
// style sheet's url(...), or as a form's icon text (>:/img/x<).
QMap<QString, QStringList> NamedResourcePaths() {
    static const QRegularExpression named(
        QStringLiteral(R"re((?:"|url\(|>)(:/?[A-Za-z][A-Za-z0-9_/%.\-]*)(?="|\)|<))re"));
    QMap<QString, QStringList> paths;
    const QString source = QStringLiteral(QUORVEL_SOURCE_DIR "/src");
    QDirIterator files(source, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui"),
                                QStringLiteral("*.qss")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile text(file);
        if (!text.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString content = QString::fromUtf8(text.readAll());
        for (auto match = named.globalMatch(content); match.hasNext();) {
            QString path = match.next().captured(1);
            // Qt reads ":img/x" as ":/img/x"; ":name" with no folder is a query's
            // placeholder, not a resource.
            if (path.contains(QLatin1String(".."))) {
                continue;  // a comment's ":/img/..."
            }
            if (!path.startsWith(QLatin1String(":/"))) {
                if (!path.contains(QLatin1Char('/'))) {
                    continue;
                }
                path.insert(1, QLatin1Char('/'));
            }
            paths[path] << QDir(source).relativeFilePath(file);
        }
    }
    return paths;
}

QStringList AllResources() {
    QStringList all;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        all << it.next();
    }
    return all;
}

// A path with placeholders (":/img/piano/tool_pen_%1") stands for the resources
// it can be filled to; a path ending in "/" is a folder others are named in.
bool Resolves(const QString& path, const QStringList& all) {
    if (path.endsWith(QLatin1Char('/'))) {
        return !QDir(path).entryList(QDir::Files).isEmpty();
    }
    if (!path.contains(QLatin1Char('%'))) {
        return QFile::exists(path);
    }
    QStringList pieces;
    for (const QString& piece : path.split(QRegularExpression(QStringLiteral("%\\d")))) {
        pieces << QRegularExpression::escape(piece);
    }
    const QRegularExpression filled(QStringLiteral("^") + pieces.join(QStringLiteral(".+")) + QStringLiteral("$"));
    return std::any_of(all.cbegin(), all.cend(), [&filled](const QString& name) { return filled.match(name).hasMatch(); });
}

TEST(ResourcePathsTest, EveryNamedPathResolvesAndEveryImageDecodes) {
    int argc = 1;
    char name[] = "resource_paths_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    quorvel::InitImageResources();
    quorvel::InitPianoResources();
    InitAppResources();
    InitShellResources();
    const QStringList all = AllResources();
    const QMap<QString, QStringList> named = NamedResourcePaths();
    ASSERT_GT(named.size(), 100);
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        EXPECT_TRUE(Resolves(it.key(), all)) << it.key().toStdString() << " named in "
                                             << it.value().join(QStringLiteral(", ")).toStdString();
    }
    for (const QString& path : all) {
        if (path.startsWith(QLatin1String(":/img/")) || path.startsWith(QLatin1String(":/cursor/"))) {
            QImageReader reader(path);
            EXPECT_FALSE(reader.read().isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
        }
    }
}

}  // namespace
