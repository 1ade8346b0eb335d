/*
 * Starts real editor processes on a private data root and checks what happens to a project named
 * on the command line. A second process, run in the first one's environment, exits and leaves the
 * project to the running editor, which prints an open line; a hand-over file under the runtime
 * folder has to be gone afterwards. The tests follow this through output, exit codes and files on
 * disk, so they wait for the start-up lines before they act.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "../support/core_test_support.h"
#include "editor_process.h"

namespace quorvel {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString Project(const QString& name) {
        const QString path = root_.Path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("project");
        return path;
    }
    // Lies under the folder that EditorProcess passes as XDG_RUNTIME_DIR; if the two drift apart,
    // the checks for its removal pass on a path nobody writes.
    QString HandOverFile() const { return root_.Path() + QStringLiteral("/run/quorvel/temp_open_file"); }

    // Fresh for each test, and destroyed after the EditorProcess objects of the test body, so the
    // folder outlasts them.
    test::ScopedDataRoot root_;
};

TEST_F(SingleInstanceTest, SecondStartHandsItsProjectToTheRunningEditor) {
    test::EditorProcess first(root_, {});
    ASSERT_TRUE(first.WaitForLine("quorvel: first window shown")) << first.Output().constData();
    // Start-up clears the hand-over file once the engine is up; hand over after that.
    ASSERT_TRUE(first.WaitForEngine()) << first.Output().constData();

    const QString project = Project(QStringLiteral("song one.qvp3"));
    QProcess second;
    second.setProcessEnvironment(first.Process().processEnvironment());
    second.start(QStringLiteral(QUORVEL_BINARY), {project});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("warn! warn! warn! ---------studio is running--------------"));
    EXPECT_FALSE(second.readAllStandardOutput().contains("first window shown"));

    QElapsedTimer timer;
    timer.start();
    // The space in "song one.qvp3" shows that the path arrives whole: WaitForLine wants the
    // newline right after it.
    ASSERT_TRUE(first.WaitForLine("quorvel: open " + project.toUtf8(), 3000)) << first.Output().constData();
    EXPECT_LT(timer.elapsed(), 3000);
    // Polled, since the open line does not tell whether the file is already gone.
    EXPECT_TRUE(test::WaitUntil([&] { return !QFile::exists(HandOverFile()); }, 1000));
}

TEST_F(SingleInstanceTest, HandedOverTextThatIsNoProjectIsDropped) {
    test::EditorProcess first(root_, {});
    ASSERT_TRUE(first.WaitForLine("quorvel: first window shown"));
    // Start-up clears the hand-over file once the engine is up; hand over after that.
    ASSERT_TRUE(first.WaitForEngine());
    // One path has the project suffix but no file behind it, the other is a real file with the
    // wrong suffix.
    for (const QString& argument : {root_.Path() + QStringLiteral("/missing.qvp3"), Project(QStringLiteral("notes.txt"))}) {
        QProcess second;
        second.setProcessEnvironment(first.Process().processEnvironment());
        second.start(QStringLiteral(QUORVEL_BINARY), {argument});
        ASSERT_TRUE(second.waitForFinished(10000));
    }
    EXPECT_TRUE(test::WaitUntil([&] { return !QFile::exists(HandOverFile()); }, 2000));
    // A condition that never holds makes this a plain 700 ms pause, time for a wrong open line to
    // appear.
    test::WaitUntil([] { return false; }, 700);
    // Output() holds what the waits have read so far. This short wait pulls in the pending text,
    // without which the check below could miss a line.
    first.WaitForLine("never", 10);
    EXPECT_FALSE(first.Output().contains("quorvel: open"));
}

TEST_F(SingleInstanceTest, ShortArgumentIsIgnoredAndProjectArgumentIsOpened) {
    {
        // The inner scope ends this editor before the next one starts on the same root.
        test::EditorProcess editor(root_, {QStringLiteral("ab")});
        ASSERT_TRUE(editor.WaitForLine("quorvel: first window shown"));
        test::WaitUntil([] { return false; }, 200);
        editor.WaitForLine("never", 10);
        EXPECT_FALSE(editor.Output().contains("quorvel: open"));
    }
    // The lock of an ended editor is free again.
    const QString project = Project(QStringLiteral("b.qvp3"));
    test::EditorProcess editor(root_, {project});
    EXPECT_TRUE(editor.WaitForLine("quorvel: open " + project.toUtf8()));
}

TEST_F(SingleInstanceTest, StartUpQuitsCleanlyAndLeavesItsDatabase) {
    const QString program_dir = QFileInfo(QStringLiteral(QUORVEL_BINARY)).absolutePath();
    const QStringList readmes{"README.txt", "GPL-V3.txt", "LGPL-v3.txt"};
    for (const QString& name : readmes + QStringList{"keep.txt"}) {
        QFile file(program_dir + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    test::EditorProcess editor(root_, {}, "exit");
    ASSERT_TRUE(editor.WaitForLine("quorvel: first window shown"));
    ASSERT_TRUE(editor.Process().waitForFinished(10000));
    EXPECT_EQ(editor.Process().exitCode(), 0);
    EXPECT_TRUE(QFile::exists(root_.DataRoot() + QStringLiteral("/db/quorvel_local.db")));
    EXPECT_TRUE(QFile::exists(root_.DataRoot() + QStringLiteral("/Config/setting.ini")));
    for (const QString& name : readmes) {
        EXPECT_FALSE(QFile::exists(program_dir + QLatin1Char('/') + name)) << name.toStdString();
    }
    // Removal succeeds on an existing file, so this proves that keep.txt survived and also clears
    // it from the program's folder, which lies outside the temporary root.
    EXPECT_TRUE(QFile::remove(program_dir + QStringLiteral("/keep.txt")));
}

}  // namespace
}  // namespace quorvel
